/*
 * Tests the temporary file for one print job: each object writes its bytes to its own
 * print_<digits>.txt in the given folder and removes it when destroyed, and a folder that does not
 * exist makes construction throw.
 */
#include "suite/hardware/print_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "support/cups_scheduler.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PrintFileTest, EachJobGetsItsOwnFileRemovedWhenDone) {
  const std::string folder = testing::MakeTempFolder("updates") + "/";
  {
    TPrintFile first(folder, "one\r\n");
    TPrintFile second(folder, "two\r\n");
    // Two jobs made back to back must not share a name, or one would overwrite the other.
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_TRUE(std::regex_match(first.Path(), std::regex(".*/print_[0-9]+\\.txt")));
    EXPECT_EQ(ReadFile(first.Path()), "one\r\n");
    EXPECT_EQ(ReadFile(second.Path()), "two\r\n");
  }
  // Both objects have gone out of scope, so an empty folder shows neither file outlived its owner.
  EXPECT_TRUE(fs::is_empty(folder));
  fs::remove_all(folder);
}

TEST(PrintFileTest, AMissingFolderRaises) {
  EXPECT_THROW(TPrintFile("/nonexistent-tavora-folder/updates/", "x"), std::runtime_error);
}

}  // namespace
}  // namespace tavora
