// The backup file written piece by piece: the same bytes as the container sealed whole with
// its salt and IV, whatever the size of the database image, and nothing left behind on failure.
#include "suite/backups/container_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "crypto/backup_cipher.h"
#include "crypto/random.h"
#include "suite/backups/backup_files.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
const char* const kPassword = "pass1234";

TEST(ContainerFileTest, TheSavedFileIsTheContainerSealedWholeAroundThePieceSize) {
  // Images are read in pieces of 3 MiB: sizes just below, at and above one piece. A file that
  // is no database is packed as it lies, so its size can be any.
  for (size_t size : {(3u << 20) - 1, 3u << 20, (3u << 20) + 1}) {
    SCOPED_TRACE(size);
    testing::TSuiteFixture suite;
    std::string base = suite.Folder().Path();
    suite.Folder().WriteFile("data/salon_spa.sqlite3", RandomBytes(size));
    suite.Folder().WriteFile("data/clients.json", R"({"clients":[]})");
    std::string path = base + "backups/a.tvrbkp";
    TSavedContainer saved =
        SaveBackupContainer(suite.Manager().Identity(), path, kPassword, "2026-01-02");
    ASSERT_EQ(saved.error, "");
    EXPECT_EQ(saved.packed_files, 2);
    std::string file = *ReadFileBytes(path);
    EXPECT_EQ(saved.size_bytes, file.size());
    TOpenedBackup opened = OpenBackup(file, kPassword);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_NE(opened.text.find("\"size\":" + std::to_string(size)), std::string::npos);
    std::string salt = *HexDecode(file.substr(8, 32)), iv = *HexDecode(file.substr(41, 32));
    EXPECT_TRUE(SealBackupWith(opened.text, kPassword, salt, iv) == file);
    EXPECT_TRUE(fs::is_empty(base + "updates"));
  }
}

TEST(ContainerFileTest, AFailedWriteLeavesNoTemporaryFileAndTheTargetAsItWas) {
  testing::TSuiteFixture suite;
  std::string folder = suite.Folder().Path() + "backups/";
  suite.Folder().WriteFile("data/clients.json", R"({"clients":[]})");
  // A folder in the way of the file: everything is written, the rename fails.
  suite.Folder().WriteFile("backups/a.tvrbkp/kept.txt", "kept");
  TSavedContainer saved =
      SaveBackupContainer(suite.Manager().Identity(), folder + "a.tvrbkp", kPassword, "2026-01-02");
  EXPECT_NE(saved.error, "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"a.tvrbkp"});
  EXPECT_EQ(*ReadFileBytes(folder + "a.tvrbkp/kept.txt"), "kept");
}

}  // namespace
}  // namespace tavora
