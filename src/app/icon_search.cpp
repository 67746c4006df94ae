/*
 * Locates the icon file. It tries the fixed ui/app-icon.ico path first, then the smallest-named
 * ".ico" entry of the program folder, then that of its ui folder.
 */
#include "app/icon_search.h"

#include <filesystem>
#include <optional>

#include "common/text.h"

namespace tavora {
namespace {

std::optional<std::string> FirstIcoName(const std::string& folder) {
  std::error_code ec;
  std::optional<std::string> first;
  // A missing or unreadable folder sets ec and ends the loop, giving nullopt instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!EndsWith(LowerAscii(name), ".ico")) continue;
    if (!first || name < *first) first = name;
  }
  return first;
}

}  // namespace

std::string FindAppIcon(const std::string& app_folder) {
  std::error_code ec;
  if (std::filesystem::exists(app_folder + "ui/app-icon.ico", ec))
    return app_folder + "ui/app-icon.ico";
  if (auto name = FirstIcoName(app_folder)) return app_folder + *name;
  if (auto name = FirstIcoName(app_folder + "ui/")) return app_folder + "ui/" + *name;
  return "";
}

}  // namespace tavora
