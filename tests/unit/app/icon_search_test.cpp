/*
 * Checks the order in which FindAppIcon picks: ui/app-icon.ico first, then the alphabetically
 * first top-level .ico (extension in any case), then the first .ico in ui by name. An .ico
 * elsewhere and any other extension are ignored.
 */
#include "app/icon_search.h"

#include <gtest/gtest.h>

#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

TEST(IconSearchTest, PrecedenceOfTheCandidates) {
  struct Case {
    std::vector<std::string> files;
    std::string expected;  // relative to the folder; "" for none
  } cases[] = {
      {{"ui/app-icon.ico", "b.ico", "ui/a.ico"}, "ui/app-icon.ico"},
      {{"zeta.ico", "Alpha.ICO", "ui/a.ico", "notes.txt"}, "Alpha.ICO"},
      {{"ui/z.ico", "ui/m.ico", "ui/readme.md", "icon.png"}, "ui/m.ico"},
      {{"ui/app-icon.png", "data/x.ico"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    TTempAppFolder folder;
    for (const auto& file : c.files) folder.WriteFile(file, "icon");
    // An empty expected value means no icon was found, compared as an empty path, not as the bare
    // folder.
    EXPECT_EQ(FindAppIcon(folder.Path()), c.expected.empty() ? "" : folder.Path() + c.expected);
  }
}

}  // namespace
}  // namespace tavora
