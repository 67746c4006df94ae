#include "store/salon_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "store/migrations.h"
#include "store/query_indexes.h"
#include "store/schema.h"

namespace tavora {
namespace {

// The read connection only reads; the file's journal mode is the write connection's (WAL).
const char* const kReadConnectionPragmas =
    "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-8000; PRAGMA mmap_size=33554432; "
    "PRAGMA busy_timeout=5000; PRAGMA query_only=1;";

// Both connections are used from more than one thread (the reader checks the write
// connection's data_version), so SQLite serializes every call on a connection.
constexpr int kOpenShared = SQLITE_OPEN_FULLMUTEX;

// Every opening of a records file in this process gets a number of its own, so no version of
// the records before a file swap (or of another store) equals one after it.
std::atomic<unsigned long long> openings{0};

}  // namespace

size_t DefaultReadConnections() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
}

TSalonSpaDB::TSalonSpaDB(const std::string& database_path, size_t read_connections)
    : path_(database_path) {
  Open(std::max<size_t>(read_connections, 1));
}

TSalonSpaDB::TSalonSpaDB(const std::string& database_path, TReadOnly, TSalonSpaDB& writer)
    : path_(database_path), writer_(&writer), totals_(writer.totals_) {
  db_ = std::make_unique<SQLite::Database>(std::filesystem::absolute(path_).string(),
                                           SQLite::OPEN_READONLY | kOpenShared);
  sqlite3_exec(db_->getHandle(), kReadConnectionPragmas, nullptr, nullptr, nullptr);
}

TSalonSpaDB::~TSalonSpaDB() { Close(); }

void TSalonSpaDB::Open(size_t read_connections) {
  std::filesystem::path absolute = std::filesystem::absolute(path_);
  std::filesystem::create_directories(absolute.parent_path());
  db_ = std::make_unique<SQLite::Database>(
      absolute.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | kOpenShared);
  // A file that is not a database only shows itself at the first real statement; one a newer
  // release has upgraded is refused before anything here writes to it.
  RefuseNewerDatabase(*db_);
  sqlite3_exec(db_->getHandle(), kConnectionPragmas, nullptr, nullptr, nullptr);
  UpgradeSchema(*db_, absolute.string());
  CreateQueryIndexes(*db_);
  SeedSettings(*db_);
  // Readers that never block the writer need the write-ahead log.
  SQLite::Statement mode(*db_, "PRAGMA journal_mode;");
  if (!mode.executeStep() || mode.getColumn(0).getString() != "wal")
    throw std::runtime_error("The database could not use write-ahead logging.");
  totals_ = std::make_shared<TRunningTotals>();
  {
    auto lock = totals_->Lock();
    BringTotalsUpToDate();
  }
  sqlite3_update_hook(db_->getHandle(), &TSalonSpaDB::OnRowChange, this);
  sqlite3_commit_hook(db_->getHandle(), &TSalonSpaDB::OnCommit, this);
  opening_ = ++openings;
  checkpointer_ = std::make_unique<TWalCheckpointer>(absolute.string(), db_->getHandle());
  for (size_t i = 0; i < read_connections; ++i) {
    readers_.emplace_back(new TSalonSpaDB(path_, TReadOnly{}, *this));
    idle_readers_.push_back(readers_.back().get());
  }
}

void TSalonSpaDB::Close() noexcept {
  idle_readers_.clear();
  readers_.clear();
  if (!db_) return;
  sqlite3* handle = db_->getHandle();
  if (writer_ != this) {
    db_.reset();
    return;
  }
  sqlite3_update_hook(handle, nullptr, nullptr);
  sqlite3_commit_hook(handle, nullptr, nullptr);
  checkpointer_.reset();
  if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_exec(handle, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA optimize;", nullptr, nullptr,
               nullptr);
  db_.reset();
}

std::string TSalonSpaDB::ReplaceFileWhileClosed(const std::function<std::string()>& replace) {
  // Every read connection back in the pool, and none handed out until the new file is open.
  std::unique_lock<std::mutex> lock(readers_lock_);
  reader_returned_.wait(lock, [this] { return idle_readers_.size() == readers_.size(); });
  const size_t read_connections = readers_.size();
  struct TWakeReaders {
    std::condition_variable& signal;
    ~TWakeReaders() { signal.notify_all(); }
  } wake_readers{reader_returned_};
  Close();
  std::string kept = path_ + ".replaced";
  std::error_code ec;
  std::filesystem::rename(path_, kept, ec);
  bool had_file = !ec;
  std::string error = replace();
  if (error.empty()) {
    try {
      Open(read_connections);
      std::filesystem::remove(kept, ec);
      return {};
    } catch (const std::exception& e) {
      Close();
      error = std::string("The restored database could not be opened: ") + e.what();
    }
  }
  for (const char* companion : {"-wal", "-shm"}) std::filesystem::remove(path_ + companion, ec);
  if (had_file) std::filesystem::rename(kept, path_, ec);
  else std::filesystem::remove(path_, ec);
  Open(read_connections);
  return error;
}

long long TSalonSpaDB::QueryInt(const std::string& sql) {
  SQLite::Statement query(*db_, sql);
  return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

double TSalonSpaDB::QueryDouble(const std::string& sql) {
  SQLite::Statement query(*db_, sql);
  return query.executeStep() ? query.getColumn(0).getDouble() : 0.0;
}

void TSalonSpaDB::WithReader(const std::function<void(TSalonSpaDB& reader)>& work) {
  TSalonSpaDB& reader = TakeReader();
  struct TGiveBack {
    TSalonSpaDB& store;
    TSalonSpaDB& reader;
    ~TGiveBack() { store.ReturnReader(reader); }
  } give_back{*this, reader};
  TReadTransaction read(reader);
  work(reader);
}

TSalonSpaDB& TSalonSpaDB::TakeReader() {
  std::unique_lock<std::mutex> lock(readers_lock_);
  reader_returned_.wait(lock, [this] { return !idle_readers_.empty(); });
  TSalonSpaDB* reader = idle_readers_.back();
  idle_readers_.pop_back();
  return *reader;
}

void TSalonSpaDB::ReturnReader(TSalonSpaDB& reader) {
  {
    std::lock_guard<std::mutex> lock(readers_lock_);
    idle_readers_.push_back(&reader);
  }
  // All waiters: a file replacement waits for every connection, a reader for any one.
  reader_returned_.notify_all();
}

TSalesFigures TSalonSpaDB::SalesFigures() {
  if (read_figures_) return *read_figures_;
  auto lock = totals_->Lock();
  BringTotalsUpToDate();
  return totals_->Figures();
}

std::optional<TRecordsVersion> TSalonSpaDB::RecordsVersion() {
  if (!read_version_) return std::nullopt;
  // The data version was read before the snapshot was pinned. Unchanged now, no other
  // connection committed in between, so the snapshot holds exactly the commits it counts.
  if (WriterDataVersion() != read_version_->other_commits) return std::nullopt;
  return read_version_;
}

// Runs on the thread executing a statement on the write connection: no SQLite call and no
// lock here (a reader may hold the totals lock while it waits for this connection).
void TSalonSpaDB::OnRowChange(void* self, int operation, const char* database, const char* table,
                              long long rowid) {
  if (std::strcmp(database, "main") != 0) return;
  TSalonSpaDB& store = *static_cast<TSalonSpaDB*>(self);
  const bool sale = std::strcmp(table, "sales") == 0;
  std::vector<long long>* added = sale ? &store.added_.sales
                                  : std::strcmp(table, "bookings") == 0       ? &store.added_.bookings
                                  : std::strcmp(table, "stylist_ledger") == 0 ? &store.added_.ledger
                                                                             : nullptr;
  if (!added) return;
  // A booking changes only in status and receipt number after it is made; its client stays. A
  // ledger entry changes only in the voucher that takes it in; its stylist, kind and amount stay.
  const bool changes_totals = sale || operation != SQLITE_UPDATE;
  if (!store.write_open_) {
    if (changes_totals) store.unaccounted_write_ = true;
    return;
  }
  if (operation == SQLITE_INSERT)
    added->push_back(rowid);
  else if (changes_totals)
    store.write_needs_recount_ = true;
}

// Runs inside COMMIT on the write connection, before the commit is done: no SQLite call and
// no lock here. Returning 0 lets the commit go on.
int TSalonSpaDB::OnCommit(void* self) {
  TSalonSpaDB& store = *static_cast<TSalonSpaDB*>(self);
  if (!store.write_open_) store.outside_commit_ = true;
  return 0;
}

void TSalonSpaDB::BeginWrite() {
  db_->exec("BEGIN IMMEDIATE;");
  write_open_ = true;
  write_needs_recount_ = false;
  added_ = {};
}

void TSalonSpaDB::CommitWrite() {
  // The added rows are read before the totals are locked, so readers wait only for COMMIT.
  const TTotalsDelta delta = ReadTotalsDelta(*db_, added_);
  {
    auto lock = totals_->Lock();
    db_->exec("COMMIT;");
    // A commit made outside a write transaction came before this one's BEGIN: it is counted
    // now, together with this one.
    ++own_commits_;
    outside_commit_ = false;
    if (write_needs_recount_)
      totals_->Invalidate();
    else if (totals_->Valid())
      totals_->Apply(delta);
  }
  write_open_ = false;
}

void TSalonSpaDB::AbandonWrite() noexcept {
  sqlite3_exec(db_->getHandle(), "ROLLBACK;", nullptr, nullptr, nullptr);
  write_open_ = false;
}

void TSalonSpaDB::BeginRead() {
  if (read_depth_++ > 0) return;
  try {
    db_->exec("BEGIN DEFERRED;");
    // Read before pinning, and outside the totals lock (it waits for any statement the
    // writer is running). Another program's commit after this read may be in the snapshot
    // ahead of its totals, and the next reader counts again. Read after pinning, the version
    // could name a commit the snapshot lacks, and totals counted on it would miss it for good.
    const long long writer_version = WriterDataVersion();
    // The totals lock keeps a commit and its totals change from falling between pinning
    // this snapshot and copying the totals.
    auto lock = totals_->Lock();
    QueryInt("SELECT COUNT(*) FROM sqlite_master;");  // pins the snapshot
    BringTotalsUpToDate(writer_version);
    read_figures_ = totals_->SharedFigures();
    // Under the same lock as the pin, so a commit of the write connection is in both or in
    // neither; an outside commit's flag is set before that commit is done.
    read_version_.reset();
    if (!writer_->outside_commit_)
      read_version_ = TRecordsVersion{writer_->opening_, writer_->own_commits_, writer_version};
  } catch (...) {
    EndRead();
    throw;
  }
}

void TSalonSpaDB::EndRead() noexcept {
  if (--read_depth_ > 0) return;
  read_figures_.reset();
  read_version_.reset();
  // A read changes nothing, so ending it cannot lose work; a failure here is left to the
  // next BEGIN to report.
  sqlite3_exec(db_->getHandle(), "COMMIT;", nullptr, nullptr, nullptr);
}

void TSalonSpaDB::BringTotalsUpToDate() { BringTotalsUpToDate(WriterDataVersion()); }

void TSalonSpaDB::BringTotalsUpToDate(long long version) {
  const bool outside_write = writer_->unaccounted_write_.exchange(false);
  if (totals_->Valid() && version == totals_->seen_data_version && !outside_write) return;
  totals_->Recount(*db_);
  totals_->seen_data_version = version;
}

// Changes exactly when another connection (another process) committed to the file: the
// store's own commits are already in the totals.
long long TSalonSpaDB::WriterDataVersion() {
  SQLite::Statement q(writer_->Connection(), "PRAGMA data_version;");
  return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

TWriteTransaction::TWriteTransaction(TSalonSpaDB& store) : store_(store) { store_.BeginWrite(); }

TWriteTransaction::~TWriteTransaction() {
  if (!done_) store_.AbandonWrite();
}

void TWriteTransaction::Commit() {
  store_.CommitWrite();
  done_ = true;
}

TReadTransaction::TReadTransaction(TSalonSpaDB& store) : store_(store) { store_.BeginRead(); }

TReadTransaction::~TReadTransaction() { store_.EndRead(); }

}  // namespace tavora
