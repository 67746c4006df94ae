// What a power cut leaves behind is removed at start; the shop's own files never are.
#include "suite/leftover_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "suite/backups/backup_files.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using testing::TTempAppFolder;

// From the table, these are leftovers: a name followed by .tmp_ and three number groups, a
// .json.tmp- name with two number groups, snap_, restore_ or upload_ with three number groups
// before .sqlite3, and tavora-shell.tmp.js. Lookalikes such as notes.tmp, backup.tmp_old,
// snap_shot.sqlite3 and the pre_restore backup are not.
TEST(LeftoverFilesTest, OnlyTheProgramsOwnTemporaryNamesAreLeftovers) {
  struct Case {
    const char* name;
    bool leftover;
  } cases[] = {
      {"tavora-salon-spa_20261201_101010.tvrbkp.tmp_123_456_7", true},
      {"tavora_customers.json.tmp-4242-3", true},
      {"salon_spa.sqlite3.tmp_99_1_2", true},
      {"snap_140245_998877_3.sqlite3", true},
      {"restore_140245_998877_12.sqlite3", true},
      {"upload_1_2_3.sqlite3", true},
      {"tavora-shell.tmp.js", true},
      {"tavora-salon-spa_20261201_101010.tvrbkp", false},
      {"salon_spa.sqlite3", false},
      {"salon_spa.sqlite3.pre_restore.bak", false},
      {"notes.tmp", false},
      {"backup.tmp_old", false},
      {"snap_shot.sqlite3", false},
      {"apply_update.sh", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsLeftoverTemporaryName(c.name), c.leftover);
  }
}

// Only data, backups and updates are cleaned: exports/report.csv.tmp_1_2_3 stays, although its
// name has the same .tmp_ form as files that are removed.
TEST(LeftoverFilesTest, StartUpRemovesLeftoversFromTheThreeFoldersOnly) {
  TTempAppFolder folder;
  const std::vector<std::string> kept = {
      "data/salon_spa.sqlite3", "data/tavora_customers.json",
      "backups/tavora-salon-spa_20261201_101010.tvrbkp", "updates/apply_update.sh",
      "exports/report.csv.tmp_1_2_3"};
  const std::vector<std::string> removed = {
      "data/tavora_customers.json.tmp-11-2", "data/salon_spa.sqlite3.tmp_1_2_3",
      "backups/tavora-salon-spa_20261201_101010.tvrbkp.tmp_5_6_7",
      "updates/snap_1_2_3.sqlite3", "updates/restore_4_5_6.sqlite3", "updates/upload_7_8_9.sqlite3"};
  for (const std::string& name : kept) folder.WriteFile(name, "keep");
  for (const std::string& name : removed) folder.WriteFile(name, std::string(1000, 'x'));
  RemoveLeftoverTemporaryFiles(folder.Path());
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder.Path() + name)) << name;
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(folder.Path() + name)) << name;
}

// The names the writers really use are recognised, so a change of either side fails here.
TEST(LeftoverFilesTest, TheWritersScratchNamesAreRecognised) {
  TTempAppFolder folder;
  for (const char* prefix : {"snap", "restore", "upload"}) {
    // Each prefix's real output from UniqueScratchPath must pass the leftover check.
    std::string path = UniqueScratchPath(folder.Path(), prefix);
    EXPECT_TRUE(IsLeftoverTemporaryName(fs::path(path).filename().string())) << path;
  }
}

}  // namespace
}  // namespace tavora
