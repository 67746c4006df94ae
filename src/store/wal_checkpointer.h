// Checkpoints the write connection's write-ahead log on a thread and connection of its own.
//
// SQLite's automatic checkpoint runs inside the COMMIT that pushes the log past its threshold:
// that checkout then copies pages back into the database file and syncs it, and while readers
// keep taking snapshots the log stays past the threshold, so commit after commit pays for it.
// Attached to the write connection, this replaces the automatic checkpoint: a commit that
// leaves the log at or past the threshold only wakes the thread, which runs a passive
// checkpoint (it never waits for, nor holds up, readers or the writer).
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tavora {

class TWalCheckpointer {
 public:
  // SQLite's own default threshold, in pages of the log.
  static constexpr int kDefaultThresholdPages = 1000;

  // Opens the checkpoint connection to database_path, starts the thread and takes over the
  // writer's commit hook (which turns SQLite's automatic checkpoint off for that connection).
  // Raises std::runtime_error when the connection cannot be opened.
  TWalCheckpointer(const std::string& database_path, sqlite3* writer,
                   int threshold_pages = kDefaultThresholdPages);
  // Gives the writer's hook back (no checkpoint on commit), stops the thread and closes the
  // connection. Call before the writer is closed.
  ~TWalCheckpointer();

  TWalCheckpointer(const TWalCheckpointer&) = delete;
  TWalCheckpointer& operator=(const TWalCheckpointer&) = delete;

  // Checkpoints run so far (for tests).
  long long CompletedCheckpoints();

 private:
  static int OnCommit(void* self, sqlite3* writer, const char* database, int log_pages);
  void Run();

  sqlite3* writer_;
  sqlite3* connection_ = nullptr;
  const int threshold_pages_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  long long completed_ = 0;
  std::thread thread_;
};

}  // namespace tavora
