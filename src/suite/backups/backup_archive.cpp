#include "suite/backups/backup_archive.h"

#include <time.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "common/json_read.h"
#include "common/text.h"
#include "crypto/backup_cipher.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "suite/backups/backup_files.h"
#include "suite/backups/database_image.h"
#include "suite/backups/sealed_stores.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"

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

// Each entry opens with its name, kind, size and digest; its Base64 follows in pieces.
std::string EntryHead(bool first, const std::string& name, const char* kind, uint64_t size,
                      const std::string& sha256_hex) {
  return std::string(first ? "" : ",") + "{\"name\":" + JsonString(name) + ",\"kind\":\"" + kind +
         "\",\"size\":" + std::to_string(size) + ",\"sha256\":\"" + sha256_hex +
         "\",\"dataBase64\":\"";
}

constexpr const char* kEntryTail = "\"}";
// A multiple of 3, so the Base64 of the pieces joins into the Base64 of the whole file.
constexpr size_t kImagePieceBytes = 3 << 20;

// Fills the buffer from the source unless it ends first; answers the count read.
size_t ReadFull(TByteSource& source, std::string& buffer) {
  size_t filled = 0;
  while (filled < buffer.size()) {
    size_t n = source.Read(buffer.data() + filled, buffer.size() - filled);
    if (n == 0) break;
    filled += n;
  }
  return filled;
}

// A database entry from a snapshot file: its size and digest in a first pass, its Base64 in
// pieces in a second one. False when the snapshot cannot be read.
bool PackImage(const std::string& snapshot_path, bool first, const std::string& name,
               const TArchivePieceSink& sink) {
  TFileSource source;
  if (!source.Open(snapshot_path)) return false;
  std::string buffer(kImagePieceBytes, '\0');
  TSha256 digest;
  uint64_t size = 0;
  try {
    while (size_t n = ReadFull(source, buffer)) {
      digest.Add(std::string_view(buffer.data(), n));
      size += n;
    }
    source.Restart();
  } catch (const std::runtime_error&) {
    return false;  // nothing of the entry was packed yet
  }
  std::string piece = EntryHead(first, name, "sqlite", size, HexLower(digest.Finish()));
  sink(piece);
  while (size_t n = ReadFull(source, buffer)) {
    piece.clear();
    AppendBase64(piece, std::string_view(buffer.data(), n));
    sink(piece);
  }
  piece = kEntryTail;
  sink(piece);
  return true;
}

void PackStore(bool first, const std::string& name, const std::string& bytes,
               const TArchivePieceSink& sink) {
  std::string piece = EntryHead(first, name, "json", bytes.size(), Sha256Hex(bytes));
  AppendBase64(piece, bytes);
  piece += kEntryTail;
  sink(piece);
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

long long PackBackupArchive(const TShopIdentity& shop, const std::string& created_at,
                            const TArchivePieceSink& sink) {
  std::string piece = "{\"magic\":\"" + std::string(kArchiveMagic) +
                      "\",\"appSlug\":" + JsonString(shop.slug) +
                      ",\"appName\":" + JsonString(shop.name) + ",\"version\":\"" + kTavoraVersion +
                      "\",\"createdAt\":" + JsonString(created_at) +
                      ",\"machineId\":" + JsonString(shop.machine_id) + ",\"files\":[";
  sink(piece);
  std::string data_folder = shop.base_dir + "data";
  std::string scratch = shop.base_dir + "updates";
  long long packed = 0;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(data_folder, ec)) {
    if (entry.is_directory(ec)) continue;
    std::string name = entry.path().filename().string();
    std::string path = entry.path().string();
    TPackKind kind = PackKindOf(name);
    if (kind == TPackKind::Sqlite) {
      TScratchFile snapshot = SnapshotDatabaseFile(path, scratch);
      if (!snapshot.Path().empty() && PackImage(snapshot.Path(), packed == 0, name, sink))
        ++packed;
    } else if (kind == TPackKind::Json) {
      if (std::optional<std::string> bytes = StoreBytes(path, name)) {
        PackStore(packed == 0, name, *bytes, sink);
        ++packed;
      }
    }
  }
  piece = "]}";
  sink(piece);
  return packed;
}

}  // namespace tavora
