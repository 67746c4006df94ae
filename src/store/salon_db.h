// TSalonSpaDB: the records store. Owns two SQLite connections to data/salon_spa.sqlite3:
// the write connection, and a read-only one that serves the HTTP reads.
//
// The store object itself is the write connection and is not thread-safe: every call comes
// from a thread holding the salon lock, or from the main thread while no request is served.
// Each write operation runs inside one TWriteTransaction. WithReader hands out a read
// connection (a TSalonSpaDB object of its own) from a small pool, one caller per connection,
// inside one read transaction: in WAL mode it sees the last commit and never waits for, nor
// holds up, a writer. The pool leaves one core to the writer, so a checkout does not queue
// for a processor behind snapshots. A read made of several queries that must agree with each other (the state
// snapshot, a report) runs inside one TReadTransaction.
//
// The dashboard's running totals (TRunningTotals) are shared by both connections: a write
// transaction's added sales and bookings are collected by an update hook and added when it
// commits; a write made outside TWriteTransaction, or by another process (seen through the
// write connection's PRAGMA data_version), makes the next reader count everything again.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/sales_totals.h"
#include "store/wal_checkpointer.h"

namespace tavora {

// Snapshots run in parallel on all cores but one (the writer's), at most four at once.
size_t DefaultReadConnections();

// Names the records a read transaction sees. Two equal versions name the same records: every
// opening of a store in this process has an opening number of its own, the write connection's
// commits are counted in step with the snapshots, and commits of other connections (a restore's
// table copy, another program) show in the write connection's PRAGMA data_version.
struct TRecordsVersion {
  unsigned long long opening = 0;
  unsigned long long own_commits = 0;
  long long other_commits = 0;

  bool operator==(const TRecordsVersion&) const = default;
};

class TSalonSpaDB {
 public:
  // Creates the folder, opens or creates the database, tunes it, brings its tables up to this
  // release's schema (store/migrations.h) and seeds the settings row. Raises
  // (SQLite::Exception, TNewerDatabaseError or std::runtime_error) on failure.
  explicit TSalonSpaDB(const std::string& database_path,
                       size_t read_connections = DefaultReadConnections());
  // Commits nothing pending (writes are already committed), checkpoints the write-ahead log
  // with TRUNCATE, runs PRAGMA optimize and closes the connection.
  ~TSalonSpaDB();

  TSalonSpaDB(const TSalonSpaDB&) = delete;
  TSalonSpaDB& operator=(const TSalonSpaDB&) = delete;

  SQLite::Database& Connection() { return *db_; }
  const std::string& DatabasePath() const { return path_; }

  // Single-value read helpers for COUNT/SUM style queries without parameters.
  long long QueryInt(const std::string& sql);
  double QueryDouble(const std::string& sql);

  // Runs work on a read-only connection inside one read transaction, without the salon
  // lock; waits while every read connection is in use. Call only on the write store.
  void WithReader(const std::function<void(TSalonSpaDB& reader)>& work);

  // Replaces the database file while no connection of the store has it open: waits for the
  // readers, closes every connection (checkpointing the log), runs replace (which returns an
  // error text, empty on success) and opens the new file. When replace fails or the new file
  // cannot be opened as the records database, the old file is put back and opened again, and
  // the error is returned. Call on the write store, holding the salon lock.
  std::string ReplaceFileWhileClosed(const std::function<std::string()>& replace);

  // The running sales totals as this connection's read transaction sees them (taken when it
  // began); outside a read transaction, as of now. Never call inside a write transaction.
  TSalesFigures SalesFigures();

  // Inside a read transaction: the version of the records it sees. nullopt when that cannot be
  // told exactly: another connection committed while the snapshot was taken, or the write
  // connection committed outside TWriteTransaction since its last write transaction (raw SQL;
  // the next TWriteTransaction counts it). Outside a read transaction: nullopt.
  std::optional<TRecordsVersion> RecordsVersion();

 private:
  friend class TWriteTransaction;
  friend class TReadTransaction;
  struct TReadOnly {};

  TSalonSpaDB(const std::string& database_path, TReadOnly, TSalonSpaDB& writer);
  void Open(size_t read_connections);
  void Close() noexcept;
  static void OnRowChange(void* self, int operation, const char* database, const char* table,
                          long long rowid);
  static int OnCommit(void* self);

  // Write transactions (write store only).
  void BeginWrite();
  void CommitWrite();
  void AbandonWrite() noexcept;
  // Read transactions: BEGIN, pin the snapshot and take the matching totals.
  void BeginRead();
  void EndRead() noexcept;
  // With the totals locked: counts again when they may not match the last commit, or the
  // write connection's data version read (before the snapshot was pinned) is not theirs.
  void BringTotalsUpToDate();
  void BringTotalsUpToDate(long long writer_data_version);
  TSalonSpaDB& TakeReader();
  void ReturnReader(TSalonSpaDB& reader);
  long long WriterDataVersion();

  std::string path_;
  std::unique_ptr<SQLite::Database> db_;
  TSalonSpaDB* writer_ = this;            // the write store (this one, or the reader's owner)
  std::shared_ptr<TRunningTotals> totals_;
  // Write store: checkpoints the log off the committing thread.
  std::unique_ptr<TWalCheckpointer> checkpointer_;

  // Write store: the read connections, those not in use, and a signal when one comes back.
  std::vector<std::unique_ptr<TSalonSpaDB>> readers_;
  std::vector<TSalonSpaDB*> idle_readers_;
  std::mutex readers_lock_;
  std::condition_variable reader_returned_;
  // Write store, on the writing thread: rows added inside the open TWriteTransaction.
  bool write_open_ = false;
  bool write_needs_recount_ = false;
  TAddedRows added_;
  // Set (from the update hook) when sales or bookings change outside TWriteTransaction.
  std::atomic<bool> unaccounted_write_{false};
  // Write store: this opening's number and the commits of TWriteTransaction (changed under the
  // totals lock, with the commit), and a commit made outside it (set from the commit hook).
  unsigned long long opening_ = 0;
  unsigned long long own_commits_ = 0;
  std::atomic<bool> outside_commit_{false};

  // Any store: the open read transaction's depth and totals, and the records version its
  // snapshot was pinned at (nullopt when not known exactly).
  int read_depth_ = 0;
  std::shared_ptr<const TSalesFigures> read_figures_;
  std::optional<TRecordsVersion> read_version_;
};

// One write operation: BEGIN IMMEDIATE on construction, COMMIT on Commit(), ROLLBACK when it
// goes out of scope uncommitted (a refusal found mid-way or an exception), so nothing of a
// failed operation can ride along with a later commit.
class TWriteTransaction {
 public:
  explicit TWriteTransaction(TSalonSpaDB& store);
  ~TWriteTransaction();
  TWriteTransaction(const TWriteTransaction&) = delete;
  TWriteTransaction& operator=(const TWriteTransaction&) = delete;

  void Commit();

 private:
  TSalonSpaDB& store_;
  bool done_ = false;
};

// One read of several queries: BEGIN (deferred) on construction, COMMIT when it goes out of
// scope. In WAL mode every query inside it reads the database as it was at the first one, so
// a write committed meanwhile by another connection shows in none of them or (next time) in
// all. One nested inside another joins it. Never nested in, or around, a write transaction.
class TReadTransaction {
 public:
  explicit TReadTransaction(TSalonSpaDB& store);
  ~TReadTransaction();
  TReadTransaction(const TReadTransaction&) = delete;
  TReadTransaction& operator=(const TReadTransaction&) = delete;

 private:
  TSalonSpaDB& store_;
};

}  // namespace tavora
