#include "store/wal_checkpointer.h"

#include <stdexcept>

namespace tavora {

TWalCheckpointer::TWalCheckpointer(const std::string& database_path, sqlite3* writer,
                                   int threshold_pages)
    : writer_(writer), threshold_pages_(threshold_pages) {
  if (sqlite3_open_v2(database_path.c_str(), &connection_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::string error = connection_ ? sqlite3_errmsg(connection_) : "out of memory";
    sqlite3_close(connection_);
    throw std::runtime_error("The checkpoint connection could not be opened: " + error);
  }
  // A checkpoint only reaches a log the connection has opened, which its first read does.
  sqlite3_exec(connection_, "SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
  thread_ = std::thread([this] { Run(); });
  sqlite3_wal_hook(writer_, &TWalCheckpointer::OnCommit, this);
}

TWalCheckpointer::~TWalCheckpointer() {
  sqlite3_wal_hook(writer_, nullptr, nullptr);
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  sqlite3_close(connection_);
}

long long TWalCheckpointer::CompletedCheckpoints() {
  std::lock_guard<std::mutex> guard(lock_);
  return completed_;
}

int TWalCheckpointer::OnCommit(void* self, sqlite3*, const char*, int log_pages) {
  auto* checkpointer = static_cast<TWalCheckpointer*>(self);
  if (log_pages < checkpointer->threshold_pages_) return SQLITE_OK;
  {
    std::lock_guard<std::mutex> guard(checkpointer->lock_);
    checkpointer->due_ = true;
  }
  checkpointer->wake_.notify_one();
  return SQLITE_OK;
}

void TWalCheckpointer::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  while (true) {
    wake_.wait(guard, [this] { return due_ || stopping_; });
    if (stopping_) return;
    due_ = false;
    guard.unlock();
    // Passive: copies what no reader still needs and gives up on a busy lock rather than
    // waiting; the next commit past the threshold asks again.
    sqlite3_wal_checkpoint_v2(connection_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    guard.lock();
    ++completed_;
  }
}

}  // namespace tavora
