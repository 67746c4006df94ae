#include "store/wal_checkpointer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

// A writer in write-ahead-log mode with 4 KiB pages; each Insert commits about pages pages.
class TWalWriter {
 public:
  explicit TWalWriter(const std::string& path) : path_(path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3_open(path.c_str(), &db_);
    Exec("PRAGMA page_size=4096; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
         "CREATE TABLE notes(body BLOB);");
  }
  ~TWalWriter() { sqlite3_close(db_); }
  sqlite3* Handle() { return db_; }
  void Exec(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
  }
  void Insert(int pages) {
    Exec("INSERT INTO notes VALUES (randomblob(" + std::to_string(pages * 4000) + "));");
  }
  long long LogBytes() const {
    std::error_code ec;
    auto size = std::filesystem::file_size(path_ + "-wal", ec);
    return ec ? 0 : static_cast<long long>(size);
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

TEST(WalCheckpointerTest, CommitsNeverCheckpointThemselvesTheThreadDoes) {
  TTempAppFolder folder;
  TWalWriter writer(folder.DatabasePath());
  TWalCheckpointer checkpointer(folder.DatabasePath(), writer.Handle(), 100);

  // Below the threshold nothing is asked for; SQLite's own automatic checkpoint is off.
  writer.Insert(20);
  EXPECT_EQ(checkpointer.CompletedCheckpoints(), 0);
  sqlite3_stmt* pragma = nullptr;
  sqlite3_prepare_v2(writer.Handle(), "PRAGMA wal_autocheckpoint;", -1, &pragma, nullptr);
  ASSERT_EQ(sqlite3_step(pragma), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(pragma, 0), 0);
  sqlite3_finalize(pragma);

  // Past it, the thread copies the log back into the database, so the next commit starts the
  // log over from its beginning instead of making the file longer.
  writer.Insert(100);
  ASSERT_TRUE(WaitFor([&] { return checkpointer.CompletedCheckpoints() >= 1; }));
  const long long log_bytes = writer.LogBytes();
  writer.Insert(5);
  EXPECT_EQ(writer.LogBytes(), log_bytes);
}

TEST(WalCheckpointerTest, StoppedCheckpointerLeavesTheWriterWithoutHook) {
  TTempAppFolder folder;
  TWalWriter writer(folder.DatabasePath());
  { TWalCheckpointer checkpointer(folder.DatabasePath(), writer.Handle(), 10); }
  // A commit after the checkpointer is gone must not call into it.
  writer.Insert(50);
  writer.Exec("PRAGMA wal_checkpoint(TRUNCATE);");
  EXPECT_EQ(writer.LogBytes(), 0);
}

}  // namespace
}  // namespace tavora
