#include "suite/backups/database_image.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "common/text.h"
#include "suite/backups/backup_files.h"

namespace tavora {
namespace fs = std::filesystem;
namespace {

constexpr size_t kMinimumImageBytes = 100;
constexpr std::string_view kImageHeader = "SQLite format 3";

// scratch/<prefix>_<thread>_<ticks>_<n>.sqlite3: unique per call, also within one millisecond.
std::string ScratchPath(const std::string& scratch_folder, const char* prefix) {
  static std::atomic<unsigned long long> counter{0};
  auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  std::ostringstream name;
  name << FolderWithSlash(scratch_folder) << prefix << "_" << std::this_thread::get_id() << "_"
       << ticks << "_" << ++counter << ".sqlite3";
  return name.str();
}

// Closes the connection when it leaves scope.
struct TConnection {
  sqlite3* db = nullptr;
  ~TConnection() { sqlite3_close_v2(db); }
  bool Open(const std::string& path, int flags) {
    return sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK;
  }
};

// Deletes the file when it leaves scope.
struct TScratchFile {
  std::string path;
  ~TScratchFile() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

bool CopyThroughBackupApi(const std::string& database_path, const std::string& snapshot_path) {
  TConnection source, target;
  if (!source.Open(database_path, SQLITE_OPEN_READONLY)) return false;
  if (!target.Open(snapshot_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return false;
  sqlite3_busy_timeout(source.db, 4000);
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

// Copies every table of the attached image into main in one transaction. False (with the
// transaction rolled back) when any statement fails.
bool CopyTables(sqlite3* db) {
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

std::mutex swaps_lock;
std::map<const TTavoraManager*, TDatabaseFileSwap>& Swaps() {
  static std::map<const TTavoraManager*, TDatabaseFileSwap> swaps;
  return swaps;
}

}  // namespace

void SetDatabaseFileSwap(const TTavoraManager& manager, TDatabaseFileSwap swap) {
  std::lock_guard<std::mutex> guard(swaps_lock);
  if (swap)
    Swaps()[&manager] = std::move(swap);
  else
    Swaps().erase(&manager);
}

TDatabaseFileSwap DatabaseFileSwapOf(const TTavoraManager& manager) {
  std::lock_guard<std::mutex> guard(swaps_lock);
  auto found = Swaps().find(&manager);
  return found == Swaps().end() ? TDatabaseFileSwap() : found->second;
}

std::optional<std::string> SnapshotDatabase(const std::string& database_path,
                                            const std::string& scratch_folder) {
  std::error_code ec;
  if (!fs::is_regular_file(database_path, ec)) return std::nullopt;
  fs::create_directories(scratch_folder, ec);
  TScratchFile snapshot{ScratchPath(scratch_folder, "snap")};
  if (CopyThroughBackupApi(database_path, snapshot.path)) {
    if (std::optional<std::string> bytes = ReadFileBytes(snapshot.path)) return bytes;
  }
  return ReadFileBytes(database_path);
}

std::string CheckDatabaseImage(std::string_view image) {
  if (image.size() < kMinimumImageBytes) return "Backup copy appears incomplete.";
  if (image.substr(0, kImageHeader.size()) != kImageHeader)
    return "Backup copy could not be opened.";
  return {};
}

std::string ReplaceDatabaseFile(const std::string& database_path, std::string_view image) {
  std::error_code ec;
  // Pages of the old file left in its log must never be read into the new one.
  fs::remove(database_path + "-wal", ec);
  fs::remove(database_path + "-shm", ec);
  return WriteFileAtomic(database_path, image);
}

std::string RestoreDatabase(const std::string& database_path, const std::string& scratch_folder,
                            std::string_view image, const TDatabaseFileSwap& swap) {
  if (std::string error = CheckDatabaseImage(image); !error.empty()) return error;
  std::error_code ec;
  bool live_exists = fs::is_regular_file(database_path, ec);
  if (live_exists) {
    if (std::optional<std::string> before = SnapshotDatabase(database_path, scratch_folder))
      WriteFileAtomic(database_path + ".pre_restore.bak", *before);
  }
  if (live_exists) {
    fs::create_directories(scratch_folder, ec);
    TScratchFile restore{ScratchPath(scratch_folder, "restore")};
    if (std::string error = WriteFileAtomic(restore.path, image); !error.empty()) return error;
    if (CopyImageIntoLiveFile(database_path, restore.path)) return {};
  }
  auto replace = [&] { return ReplaceDatabaseFile(database_path, image); };
  return swap ? swap(database_path, replace) : replace();
}

}  // namespace tavora
