// Database images: the snapshot of a live file (copied whole once its log is emptied, else
// page by page through the online backup interface), and the
// restore into a live file table by table, or by replacing the file.
#include "suite/backups/database_image.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "suite/backups/backup_files.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using testing::TTempAppFolder;

long long Count(SQLite::Database& db, const std::string& sql) {
  SQLite::Statement query(db, sql);
  return query.executeStep() ? query.getColumn(0).getInt64() : -1;
}

// A database image built in a scratch file with the given statements.
std::string ImageOf(const std::string& path, const char* statements) {
  {
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(statements);
  }
  std::string bytes = *ReadFileBytes(path);
  fs::remove(path);
  return bytes;
}

class DatabaseImageTest : public ::testing::Test {
 protected:
  std::string Live() { return folder_.Path() + "data/live.sqlite3"; }
  std::string Scratch() { return folder_.Path() + "updates"; }

  TTempAppFolder folder_;
};

TEST_F(DatabaseImageTest, SnapshotHoldsEveryCommittedRowWhateverTheShopIsDoing) {
  // Idle: the log is emptied into the file and the file copied whole. A report that began
  // reading before the last sale keeps that sale in the log only; a checkout being written
  // holds the write lock. Both times the page-by-page copy takes over, every committed row
  // in, the uncommitted one out.
  enum class TBusy { Nothing, Reading, Writing };
  for (TBusy busy : {TBusy::Nothing, TBusy::Reading, TBusy::Writing}) {
    SCOPED_TRACE(static_cast<int>(busy));
    fs::remove_all(folder_.Path() + "data");
    fs::create_directories(folder_.Path() + "data");
    SQLite::Database live(Live(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    live.exec(
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
        "CREATE TABLE sales(id INTEGER PRIMARY KEY, total REAL);"
        "INSERT INTO sales(total) VALUES (100);");
    SQLite::Database other(Live(), SQLite::OPEN_READWRITE);
    std::optional<SQLite::Statement> reading;
    if (busy == TBusy::Reading) {
      reading.emplace(other, "SELECT total FROM sales");
      ASSERT_TRUE(reading->executeStep());
    }
    live.exec("INSERT INTO sales(total) VALUES (250.5);");
    if (busy == TBusy::Writing) other.exec("BEGIN IMMEDIATE; INSERT INTO sales(total) VALUES (9);");
    // The file on disk alone does not hold the rows yet.
    std::string copy = folder_.Path() + "copy.sqlite3";
    ASSERT_EQ(WriteFileAtomic(copy, *ReadFileBytes(Live())), "");
    EXPECT_THROW(SQLite::Database(copy).execAndGet("SELECT COUNT(*) FROM sales"),
                 SQLite::Exception);

    std::optional<std::string> image = SnapshotDatabase(Live(), Scratch());
    ASSERT_TRUE(image);
    ASSERT_EQ(WriteFileAtomic(copy, *image), "");
    SQLite::Database restored(copy);
    EXPECT_EQ(Count(restored, "SELECT COUNT(*) FROM sales"), 2);
    EXPECT_TRUE(fs::is_empty(Scratch()));
    if (busy == TBusy::Nothing) {
      EXPECT_EQ(fs::file_size(Live() + "-wal"), 0u);  // emptied, so copied whole
    }
    if (busy == TBusy::Writing) other.exec("ROLLBACK;");
  }
}

TEST_F(DatabaseImageTest, SnapshotOfAMissingFileIsNothing) {
  EXPECT_FALSE(SnapshotDatabase(Live(), Scratch()));
}

TEST_F(DatabaseImageTest, RestoreCopiesEveryTableIntoTheLiveFileInOneTransaction) {
  fs::create_directories(folder_.Path() + "data");
  SQLite::Database live(Live(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  live.exec(
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE stylists(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
      "CREATE TABLE \"we\"\"ird\"(v TEXT);"
      "CREATE TABLE live_only(v TEXT);"
      "INSERT INTO stylists(name) VALUES ('Now');"
      "INSERT INTO live_only VALUES ('kept');");
  std::string image =
      ImageOf(folder_.Path() + "img.sqlite3",
              "CREATE TABLE stylists(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
              "CREATE TABLE \"we\"\"ird\"(v TEXT);"
              "INSERT INTO stylists(name) VALUES ('A'), ('B'), ('C');"
              "DELETE FROM stylists WHERE id = 3;"
              "INSERT INTO \"we\"\"ird\" VALUES ('quoted');");
  bool swapped = false;
  TDatabaseFileSwap swap = [&](const std::string&, const std::function<std::string()>& replace) {
    swapped = true;
    return replace();
  };
  ASSERT_EQ(RestoreDatabase(Live(), Scratch(), image, swap), "");
  EXPECT_FALSE(swapped);
  // The live connection sees the restored rows; the sequence continues after the image's.
  EXPECT_EQ(Count(live, "SELECT COUNT(*) FROM stylists"), 2);
  EXPECT_EQ(Count(live, "SELECT COUNT(*) FROM \"we\"\"ird\""), 1);
  EXPECT_EQ(Count(live, "SELECT COUNT(*) FROM live_only"), 1);
  live.exec("INSERT INTO stylists(name) VALUES ('Next')");
  EXPECT_EQ(live.getLastInsertRowid(), 4);
  // The database as it was is kept beside it, and no scratch file remains.
  SQLite::Database before(Live() + ".pre_restore.bak");
  EXPECT_EQ(Count(before, "SELECT name = 'Now' FROM stylists"), 1);
  EXPECT_TRUE(fs::is_empty(Scratch()));
}

TEST_F(DatabaseImageTest, AnImageTheCopyCannotTakeReplacesTheFileThroughTheSwap) {
  fs::create_directories(folder_.Path() + "data");
  {
    SQLite::Database live(Live(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    live.exec("CREATE TABLE stylists(id INTEGER PRIMARY KEY, name TEXT, extra TEXT);");
  }
  std::string image = ImageOf(folder_.Path() + "img.sqlite3",
                              "CREATE TABLE stylists(id INTEGER PRIMARY KEY, name TEXT);"
                              "INSERT INTO stylists(name) VALUES ('A');");
  folder_.WriteFile("data/live.sqlite3-wal", "stale log of the old file");
  std::string swapped_path;
  TDatabaseFileSwap swap = [&](const std::string& path,
                               const std::function<std::string()>& replace) {
    swapped_path = path;
    return replace();
  };
  ASSERT_EQ(RestoreDatabase(Live(), Scratch(), image, swap), "");
  EXPECT_EQ(swapped_path, Live());
  EXPECT_EQ(ReadFileBytes(Live()), image);
  EXPECT_FALSE(fs::exists(Live() + "-wal"));
  EXPECT_TRUE(fs::exists(Live() + ".pre_restore.bak"));
  EXPECT_TRUE(fs::is_empty(Scratch()));
}

TEST_F(DatabaseImageTest, ImagesAreCheckedBeforeAnythingIsWritten) {
  struct TCase {
    std::string image;
    const char* error;
  } cases[] = {
      {"SQLite format 3" + std::string(84, '\0'), "Backup copy appears incomplete."},
      {std::string(100, 'x'), "Backup copy could not be opened."},
  };
  folder_.WriteFile("data/live.sqlite3", "old bytes");
  for (const TCase& c : cases) {
    EXPECT_EQ(CheckDatabaseImage(c.image), c.error);
    EXPECT_EQ(RestoreDatabase(Live(), Scratch(), c.image, nullptr), c.error);
    EXPECT_EQ(ReadFileBytes(Live()), "old bytes");
    EXPECT_FALSE(fs::exists(Live() + ".pre_restore.bak"));
  }
}

}  // namespace
}  // namespace tavora
