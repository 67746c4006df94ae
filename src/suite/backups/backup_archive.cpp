#include "suite/backups/backup_archive.h"

#include <time.h>

#include <filesystem>
#include <optional>

#include "common/json_read.h"
#include "common/text.h"
#include "crypto/backup_cipher.h"
#include "crypto/sha256.h"
#include "suite/backups/backup_files.h"
#include "suite/backups/database_image.h"
#include "suite/backups/sealed_stores.h"
#include "suite/suite_helpers.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace fs = std::filesystem;
namespace {

std::string JsonString(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The bytes a store file is packed with: opened secrets for a store that seals them, else the
// file as stored; nullopt when unreadable.
std::optional<std::string> StoreBytes(const std::string& path, const std::string& name) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (bytes) {
    if (std::optional<std::string> opened = OpenedStoreText(name, *bytes)) return opened;
  }
  return bytes;
}

void AppendEntry(std::string& archive, bool first, const std::string& name, const char* kind,
                 const std::string& bytes) {
  if (!first) archive += ',';
  archive += "{\"name\":" + JsonString(name) + ",\"kind\":\"" + kind +
             "\",\"size\":" + std::to_string(bytes.size()) + ",\"sha256\":\"" + Sha256Hex(bytes) +
             "\",\"dataBase64\":\"";
  AppendBase64(archive, bytes);
  archive += "\"}";
}

}  // namespace

TPackKind PackKindOf(const std::string& file_name) {
  std::string name = LowerAscii(file_name);
  if (name == "." || name == "..") return TPackKind::Skip;
  for (const char* ending : {"-wal", "-shm", "-journal", ".bak"})
    if (EndsWith(name, ending)) return TPackKind::Skip;
  if (name == "tavora_backup_config.json" || name == "tavora_notifications.json")
    return TPackKind::Skip;
  if (EndsWith(name, ".sqlite3") || EndsWith(name, ".db")) return TPackKind::Sqlite;
  if (EndsWith(name, ".json")) return TPackKind::Json;
  return TPackKind::Skip;
}

std::string BackupFileName(const std::string& slug, TClockTime when) {
  time_t moment = std::chrono::system_clock::to_time_t(when);
  struct tm local {};
  localtime_r(&moment, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
  return slug + "_" + stamp + ".tvrbkp";
}

TPackedArchive PackBackupArchive(const TTavoraManager& manager, const std::string& created_at) {
  TPackedArchive packed;
  std::string& archive = packed.text;
  archive = "{\"magic\":\"" + std::string(kArchiveMagic) +
            "\",\"appSlug\":" + JsonString(manager.AppSlug()) +
            ",\"appName\":" + JsonString(manager.AppName()) + ",\"version\":\"" + kTavoraVersion +
            "\",\"createdAt\":" + JsonString(created_at) +
            ",\"machineId\":" + JsonString(manager.MachineId()) + ",\"files\":[";
  std::string data_folder = manager.BaseDir() + "data";
  std::string scratch = manager.BaseDir() + "updates";
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(data_folder, ec)) {
    if (entry.is_directory(ec)) continue;
    std::string name = entry.path().filename().string();
    std::string path = entry.path().string();
    TPackKind kind = PackKindOf(name);
    std::optional<std::string> bytes;
    if (kind == TPackKind::Sqlite)
      bytes = SnapshotDatabase(path, scratch);
    else if (kind == TPackKind::Json)
      bytes = StoreBytes(path, name);
    if (!bytes) continue;
    AppendEntry(archive, packed.packed_files == 0, name,
                kind == TPackKind::Sqlite ? "sqlite" : "json", *bytes);
    ++packed.packed_files;
  }
  archive += "]}";
  return packed;
}

}  // namespace tavora
