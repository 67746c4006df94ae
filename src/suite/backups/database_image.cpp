#include "suite/backups/database_image.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "common/text.h"
#include "suite/backups/backup_files.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace fs = std::filesystem;
namespace {

constexpr size_t kMinimumImageBytes = 100;
constexpr std::string_view kImageHeader = "SQLite format 3";

// Closes the connection when it leaves scope.
struct TConnection {
  sqlite3* db = nullptr;
  ~TConnection() { sqlite3_close_v2(db); }
  bool Open(const std::string& path, int flags) {
    return sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK;
  }
};

// Copies the whole file inside the kernel; false when any step fails.
bool CopyFileContents(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool copied = in >= 0 && out >= 0;
  while (copied) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) break;
    copied = n > 0;
  }
  if (in >= 0) close(in);
  if (out >= 0 && close(out) != 0) copied = false;
  if (!copied) unlink(to.c_str());
  return copied;
}

// The quick snapshot: once a checkpoint has emptied the write-ahead log, the database file alone
// holds every committed row, and it stays so while this connection holds the write lock (no
// one can add to the log, so no checkpoint can change the file). The file is then copied as it
// is, many times faster than page by page. False, with nothing held, when the log could not be
// emptied at once (a reader or writer is busy) or the write lock did not come within a moment:
// the page-by-page copy, which waits for no one, takes over.
bool CopyCheckpointedFile(const std::string& database_path, const std::string& snapshot_path) {
  TConnection source;
  if (!source.Open(database_path, SQLITE_OPEN_READWRITE)) return false;
  sqlite3_exec(source.db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(source.db, 250);
  if (sqlite3_exec(source.db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  std::error_code ec;
  std::string log = database_path + "-wal";
  bool log_empty = !fs::exists(log, ec) || fs::file_size(log, ec) == 0;
  bool copied = log_empty && !ec && CopyFileContents(database_path, snapshot_path);
  sqlite3_exec(source.db, "ROLLBACK;", nullptr, nullptr, nullptr);
  return copied;
}

bool CopyThroughBackupApi(const std::string& database_path, const std::string& snapshot_path) {
  TConnection source, target;
  if (!source.Open(database_path, SQLITE_OPEN_READONLY)) return false;
  if (!target.Open(snapshot_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return false;
  sqlite3_busy_timeout(source.db, 4000);
  // A scratch file: nothing to gain from syncing it to the disk page by page.
  sqlite3_exec(target.db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF;", nullptr, nullptr,
               nullptr);
  sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", source.db, "main");
  if (!backup) return false;
  int step = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  return step == SQLITE_DONE;
}

std::string Quoted(const std::string& table) {
  std::string out = "\"";
  for (char c : table) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

int SchemaVersion(sqlite3* db, const char* schema) {
  sqlite3_stmt* query = nullptr;
  const std::string sql = std::string("PRAGMA ") + schema + ".user_version;";
  int version = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK &&
      sqlite3_step(query) == SQLITE_ROW)
    version = sqlite3_column_int(query, 0);
  sqlite3_finalize(query);
  return version;
}

// Copies every table of the attached image into main in one transaction. False (with the
// transaction rolled back) when any statement fails, and at once when the image's schema version
// differs from the live file's: an older image must go through the upgrade steps when the swapped
// file is opened, and a newer one must be refused there.
bool CopyTables(sqlite3* db) {
  if (SchemaVersion(db, "main") != SchemaVersion(db, "bkp_src")) return false;
  std::vector<std::string> tables;
  bool has_sequence = false;
  sqlite3_stmt* list = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM bkp_src.sqlite_master WHERE type='table';", -1,
                         &list, nullptr) != SQLITE_OK)
    return false;
  while (sqlite3_step(list) == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
    std::string name = text ? text : "";
    if (name == "sqlite_sequence")
      has_sequence = true;
    else if (!StartsWith(LowerAscii(name), "sqlite_"))
      tables.push_back(name);
  }
  sqlite3_finalize(list);
  std::string script = "PRAGMA foreign_keys=OFF; BEGIN IMMEDIATE;";
  for (const std::string& table : tables) {
    std::string q = Quoted(table);
    script +=
        " DELETE FROM main." + q + "; INSERT INTO main." + q + " SELECT * FROM bkp_src." + q + ";";
  }
  if (has_sequence)
    script +=
        " DELETE FROM main.sqlite_sequence;"
        " INSERT INTO main.sqlite_sequence SELECT * FROM bkp_src.sqlite_sequence;";
  script += " COMMIT; PRAGMA foreign_keys=ON;";
  if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  sqlite3_exec(db, "ROLLBACK; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
  return false;
}

// The table-by-table copy of the image file into the live database; false when it could not be
// made (nothing changed then).
bool CopyImageIntoLiveFile(const std::string& database_path, const std::string& image_path) {
  TConnection live;
  if (!live.Open(database_path, SQLITE_OPEN_READWRITE)) return false;
  sqlite3_busy_timeout(live.db, 5000);
  sqlite3_stmt* attach = nullptr;
  // The path is bound, never spliced into the statement text.
  if (sqlite3_prepare_v2(live.db, "ATTACH DATABASE ?1 AS bkp_src;", -1, &attach, nullptr) !=
      SQLITE_OK)
    return false;
  sqlite3_bind_text(attach, 1, image_path.c_str(), -1, SQLITE_TRANSIENT);
  int attached = sqlite3_step(attach);
  sqlite3_finalize(attach);
  if (attached != SQLITE_DONE) return false;
  bool copied = CopyTables(live.db);
  sqlite3_exec(live.db, "DETACH DATABASE bkp_src;", nullptr, nullptr, nullptr);
  return copied;
}

// Pages of an old file left in its log must never be read into a new one.
void RemoveStaleCompanions(const std::string& database_path) {
  std::error_code ec;
  fs::remove(database_path + "-wal", ec);
  fs::remove(database_path + "-shm", ec);
}

// The database as it was, kept next to it before a restore changes it; failures are ignored
// (the restore goes on without the copy).
void KeepPreRestoreCopy(const std::string& database_path, const std::string& scratch_folder) {
  TScratchFile before = SnapshotDatabaseFile(database_path, scratch_folder);
  if (before.Path().empty()) return;
  std::string kept = database_path + ".pre_restore.bak";
  // The snapshot was written without syncing: it reaches the disk before it takes the name.
  int fd = open(before.Path().c_str(), O_RDONLY | O_CLOEXEC);
  bool synced = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!synced || std::rename(before.Path().c_str(), kept.c_str()) != 0)
    CopyFileAtomic(before.Path(), kept);
}

std::string CheckDatabaseImageFile(const std::string& image_path) {
  std::error_code ec;
  uint64_t size = fs::file_size(image_path, ec);
  if (ec) return "Backup copy appears incomplete.";
  char head[16] = {};
  std::ifstream file(image_path, std::ios::binary);
  file.read(head, sizeof head);
  return CheckDatabaseImage(size, std::string_view(head, static_cast<size_t>(file.gcount())));
}

}  // namespace

TScratchFile SnapshotDatabaseFile(const std::string& database_path,
                                  const std::string& scratch_folder) {
  std::error_code ec;
  if (!fs::is_regular_file(database_path, ec)) return {};
  fs::create_directories(scratch_folder, ec);
  TScratchFile snapshot(UniqueScratchPath(scratch_folder, "snap"));
  if (CopyCheckpointedFile(database_path, snapshot.Path())) return snapshot;
  if (CopyThroughBackupApi(database_path, snapshot.Path())) return snapshot;
  if (CopyFileAtomic(database_path, snapshot.Path()).empty()) return snapshot;
  return {};
}

std::optional<std::string> SnapshotDatabase(const std::string& database_path,
                                            const std::string& scratch_folder) {
  TScratchFile snapshot = SnapshotDatabaseFile(database_path, scratch_folder);
  if (snapshot.Path().empty()) return std::nullopt;
  return ReadFileBytes(snapshot.Path());
}

std::string CheckDatabaseImage(std::string_view image) {
  return CheckDatabaseImage(image.size(), image.substr(0, kImageHeader.size()));
}

std::string CheckDatabaseImage(uint64_t size, std::string_view head) {
  if (size < kMinimumImageBytes) return "Backup copy appears incomplete.";
  if (head.substr(0, kImageHeader.size()) != kImageHeader)
    return "Backup copy could not be opened.";
  return {};
}

bool DatabaseFileIsWhole(const std::string& image_path) {
  TConnection image;
  // Immutable: the image is only read, and nothing (no -wal or -shm file) is made beside it.
  // The path is percent-encoded whole (SQLite decodes it), so no part of a folder name can read
  // as the address's query or fragment.
  const std::string uri = "file:" + UrlEncode(image_path) + "?immutable=1";
  if (!image.Open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) return false;
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(image.db, "PRAGMA integrity_check;", -1, &check, nullptr) != SQLITE_OK)
    return false;
  bool whole = false;
  if (sqlite3_step(check) == SQLITE_ROW) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    whole = text && std::string_view(text) == "ok" && sqlite3_step(check) == SQLITE_DONE;
  }
  sqlite3_finalize(check);
  return whole;
}

std::string ReplaceDatabaseFile(const std::string& database_path, std::string_view image) {
  RemoveStaleCompanions(database_path);
  return WriteFileAtomic(database_path, image);
}

std::string RestoreDatabaseFile(const std::string& database_path,
                                const std::string& scratch_folder, const std::string& image_path,
                                const TDatabaseFileSwap& swap) {
  if (std::string error = CheckDatabaseImageFile(image_path); !error.empty()) return error;
  std::error_code ec;
  if (fs::is_regular_file(database_path, ec)) {
    KeepPreRestoreCopy(database_path, scratch_folder);
    if (CopyImageIntoLiveFile(database_path, image_path)) return {};
  }
  auto replace = [&] {
    RemoveStaleCompanions(database_path);
    return CopyFileAtomic(image_path, database_path);
  };
  return swap ? swap(database_path, replace) : replace();
}

std::string RestoreDatabase(const std::string& database_path, const std::string& scratch_folder,
                            std::string_view image, const TDatabaseFileSwap& swap) {
  if (std::string error = CheckDatabaseImage(image); !error.empty()) return error;
  std::error_code ec;
  fs::create_directories(scratch_folder, ec);
  TScratchFile restore(UniqueScratchPath(scratch_folder, "restore"));
  if (std::string error = WriteFileAtomic(restore.Path(), image); !error.empty()) return error;
  return RestoreDatabaseFile(database_path, scratch_folder, restore.Path(), swap);
}

}  // namespace tavora
