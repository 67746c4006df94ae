#include "store/salon_db.h"

#include <sqlite3.h>

#include <filesystem>

#include "store/query_indexes.h"
#include "store/schema.h"

namespace tavora {

TSalonSpaDB::TSalonSpaDB(const std::string& database_path) : path_(database_path) { Open(); }

TSalonSpaDB::~TSalonSpaDB() { Close(); }

void TSalonSpaDB::Open() {
  std::filesystem::path absolute = std::filesystem::absolute(path_);
  std::filesystem::create_directories(absolute.parent_path());
  db_ = std::make_unique<SQLite::Database>(absolute.string(),
                                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  sqlite3_exec(db_->getHandle(), kConnectionPragmas, nullptr, nullptr, nullptr);
  // A file that is not a database only shows itself at the first real statement.
  CreateSchema(*db_);
  CreateQueryIndexes(*db_);
  SeedSettings(*db_);
}

void TSalonSpaDB::Close() noexcept {
  if (!db_) return;
  sqlite3* handle = db_->getHandle();
  if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA optimize;", nullptr, nullptr,
               nullptr);
  db_.reset();
}

long long TSalonSpaDB::QueryInt(const std::string& sql) {
  SQLite::Statement query(*db_, sql);
  return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

double TSalonSpaDB::QueryDouble(const std::string& sql) {
  SQLite::Statement query(*db_, sql);
  return query.executeStep() ? query.getColumn(0).getDouble() : 0.0;
}

TWriteTransaction::TWriteTransaction(TSalonSpaDB& store) : db_(store.Connection()) {
  db_.exec("BEGIN IMMEDIATE;");
}

TWriteTransaction::~TWriteTransaction() {
  if (!done_) sqlite3_exec(db_.getHandle(), "ROLLBACK;", nullptr, nullptr, nullptr);
}

void TWriteTransaction::Commit() {
  db_.exec("COMMIT;");
  done_ = true;
}

TReadTransaction::TReadTransaction(TSalonSpaDB& store) : db_(store.Connection()) {
  db_.exec("BEGIN DEFERRED;");
}

TReadTransaction::~TReadTransaction() {
  // A read changes nothing, so ending it cannot lose work; a failure here is left to the
  // next BEGIN to report.
  sqlite3_exec(db_.getHandle(), "COMMIT;", nullptr, nullptr, nullptr);
}

}  // namespace tavora
