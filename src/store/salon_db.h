// TSalonSpaDB: the records store. Owns one SQLite connection to data/salon_spa.sqlite3.
//
// Not thread-safe: every call comes from an HTTP connection thread holding the API lock, or
// from the main thread while no request is served. Reads run outside a transaction and see
// every committed write; each write operation runs inside one TWriteTransaction. A read made
// of several queries that must agree with each other (the state snapshot, a report) runs
// inside one TReadTransaction.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>
#include <string>

namespace tavora {

class TSalonSpaDB {
 public:
  // Creates the folder, opens or creates the database, tunes it, creates the tables and
  // seeds the settings row. Raises (SQLite::Exception or std::runtime_error) on failure.
  explicit TSalonSpaDB(const std::string& database_path);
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

 private:
  void Open();
  void Close() noexcept;

  std::string path_;
  std::unique_ptr<SQLite::Database> db_;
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
  SQLite::Database& db_;
  bool done_ = false;
};

// One read of several queries: BEGIN (deferred) on construction, COMMIT when it goes out of
// scope. In WAL mode every query inside it reads the database as it was at the first one, so
// a write committed meanwhile by another connection shows in none of them or (next time) in
// all. Never nested in, or around, a write transaction.
class TReadTransaction {
 public:
  explicit TReadTransaction(TSalonSpaDB& store);
  ~TReadTransaction();
  TReadTransaction(const TReadTransaction&) = delete;
  TReadTransaction& operator=(const TReadTransaction&) = delete;

 private:
  SQLite::Database& db_;
};

}  // namespace tavora
