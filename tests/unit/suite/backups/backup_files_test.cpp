// Whole-file writes, pruning, what is packed and how backup files are named.
#include "suite/backups/backup_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "suite/backups/backup_archive.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using testing::TTempAppFolder;

// Names of the files and folders directly inside folder, sorted so that results compare as vectors
// whatever order the directory lists them in.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BackupFilesTest, WriteFileAtomicReplacesTheFileAndLeavesNoTemporaryFile) {
  TTempAppFolder folder;
  std::string target = folder.Path() + "new/deeper/a.tvrbkp";
  // Missing parent folders are created, and an empty string means success.
  ASSERT_EQ(WriteFileAtomic(target, "first"), "");
  ASSERT_EQ(WriteFileAtomic(target, "second"), "");
  EXPECT_EQ(ReadFileBytes(target), "second");
  // Only the target remains, so the temporary used for the write was renamed or removed.
  EXPECT_EQ(NamesIn(folder.Path() + "new/deeper"), std::vector<std::string>{"a.tvrbkp"});
}

TEST(BackupFilesTest, WriteFileAtomicFailuresLeaveTheTargetAndNoTemporaryFile) {
  TTempAppFolder folder;
  folder.WriteFile("plain", "a file, not a folder");
  // On failure the message names the folder that could not be created; here a plain file already
  // holds that name.
  EXPECT_EQ(WriteFileAtomic(folder.Path() + "plain/x.tvrbkp", "bytes"),
            "Could not create directory: " + folder.Path() + "plain");
  // A rename that cannot replace its target (a folder) fails without writing over it.
  fs::create_directories(folder.Path() + "out/taken.tvrbkp/inner");
  // Any non-empty message means failure.
  EXPECT_NE(WriteFileAtomic(folder.Path() + "out/taken.tvrbkp", "bytes"), "");
  EXPECT_TRUE(fs::is_directory(folder.Path() + "out/taken.tvrbkp/inner"));
  // No temporary file is left beside the target after the failed replace.
  EXPECT_EQ(NamesIn(folder.Path() + "out"), std::vector<std::string>{"taken.tvrbkp"});
}

TEST(BackupFilesTest, PruneKeepsTheNewestOfTheSlugAndTouchesNothingElse) {
  TTempAppFolder folder;
  std::string dir = folder.Path() + "b/";
  // Five backups of the slug, one of them in upper case, plus names that only resemble it.
  for (const char* name :
       {"shop_20260101_000000.tvrbkp", "shop_20260102_000000.tvrbkp", "SHOP_20260103_000000.tvrbkp",
        "shop_20260104_000000.tvrbkp", "shop_20260105_000000.tvrbkp",
        "other_20200101_000000.tvrbkp", "shop_notes.txt", "myshop_20200101_000000.tvrbkp"})
    folder.WriteFile(std::string("b/") + name, "x");
  fs::create_directories(dir + "shop_20000101_000000.tvrbkp");  // a folder is never a backup
  // The slug match ignores case, so all five count; the three newest are kept and the two oldest
  // removed, while other slugs, myshop, the text file and the folder stay.
  PruneBackups(dir, "shop", 3);
  EXPECT_EQ(NamesIn(dir),
            (std::vector<std::string>{
                "SHOP_20260103_000000.tvrbkp", "myshop_20200101_000000.tvrbkp",
                "other_20200101_000000.tvrbkp", "shop_20000101_000000.tvrbkp",
                "shop_20260104_000000.tvrbkp", "shop_20260105_000000.tvrbkp", "shop_notes.txt"}));
  PruneBackups(dir, "shop", 1);  // a keep count of 1 or less keeps everything
  // All seven remaining names are still there.
  EXPECT_EQ(NamesIn(dir).size(), 7u);
}

TEST(BackupFilesTest, PackingTableDecidesByTheLowerCasedName) {
  struct TCase {
    const char* name;
    TPackKind kind;
  } cases[] = {
      {"salon_spa.sqlite3", TPackKind::Sqlite},
      {"Old.DB", TPackKind::Sqlite},
      {"salon_spa.sqlite3-wal", TPackKind::Skip},
      {"salon_spa.sqlite3-shm", TPackKind::Skip},
      {"x.db-journal", TPackKind::Skip},
      {"salon_spa.sqlite3.pre_restore.bak", TPackKind::Skip},
      {"tavora_backup_config.json", TPackKind::Skip},
      {"Tavora_Notifications.JSON", TPackKind::Skip},
      {"tavora_integrations.json", TPackKind::Json},
      {"extra.json", TPackKind::Json},
      {"notes.txt", TPackKind::Skip},
      {"..", TPackKind::Skip},
  };
  // Case is ignored: Old.DB packs as SQLite and the upper-case notifications file is skipped.
  // SQLite side files, restore leftovers, the backup and notifications configs, other extensions
  // and ".." are skipped, and other .json files pack as JSON.
  for (const TCase& c : cases) EXPECT_EQ(PackKindOf(c.name), c.kind) << c.name;
}

TEST(BackupFilesTest, FileNamesCarryTheSlugAndTheLocalTime) {
  // After the slug and an underscore come the local year, month and day, another underscore, then
  // hours, minutes and seconds, with two digits for each part but the year.
  EXPECT_EQ(BackupFileName("tavora-salon-spa", LocalTimeOf("2026-03-05 07:08:09")),
            "tavora-salon-spa_20260305_070809.tvrbkp");
}

TEST(BackupFilesTest, BareFileNameTakesBothSeparators) {
  EXPECT_EQ(BareFileName("..\\data\\x.json"), "x.json");
  EXPECT_EQ(BareFileName("a/b\\c.json"), "c.json");
  EXPECT_EQ(BareFileName("dir/"), "");
}

}  // namespace
}  // namespace tavora
