#include "suite/backups/restore_backup.h"

#include <filesystem>
#include <mutex>
#include <variant>
#include <vector>

#include "common/text.h"
#include "crypto/backup_cipher.h"
#include "crypto/sha256.h"
#include "http/refusal.h"
#include "suite/backups/backup_archive.h"
#include "suite/backups/backup_config.h"
#include "suite/backups/backup_files.h"
#include "suite/backups/database_image.h"
#include "suite/backups/sealed_stores.h"
#include "suite/messaging/notifications.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

TApiReply Unprocessable(const std::string& message) {
  return RefusalAnswer({TRefusalKind::Unprocessable, message});
}

// One checked entry of the archive, ready to be written.
struct TRestoreEntry {
  std::string name;
  std::string bytes;
  bool is_database = false;
};

// The password of the request, else the saved one; empty when neither has 4 characters.
std::string RestorePassword(TTavoraManager& manager, const Json& request) {
  std::string password = Trim(JsonTextOr(request, "passphrase", ""));
  if (Utf8Length(password) >= 4) return password;
  std::lock_guard<std::recursive_mutex> guard(manager.Lock());
  password = Trim(JsonTextOr(LoadBackupConfig(manager), "passphrase", ""));
  return Utf8Length(password) >= 4 ? password : std::string();
}

// The container text of the request, or the refusal that ends the restore.
std::variant<std::string, TApiReply> ContainerOf(const Json& request) {
  std::string data = Trim(JsonTextOr(request, "dataBase64", ""));
  if (!data.empty()) {
    std::optional<std::string> text = Base64DecodeSkipping(data);
    if (!text) return Unprocessable("Uploaded backup file could not be decoded.");
    return std::move(*text);
  }
  std::string path = Trim(JsonTextOr(request, "filePath", ""));
  if (path.empty())
    return Unprocessable("Select a saved backup from the list or choose a backup file to restore.");
  std::optional<std::string> text = ReadFileBytes(path);
  if (!text)
    return RefusalAnswer(
        {TRefusalKind::NotFound, "Selected backup archive file could not be read from folder."});
  return std::move(*text);
}

bool IsDatabaseEntry(const Json& entry, const std::string& name) {
  std::string lower = LowerAscii(name);
  return LowerAscii(Trim(JsonTextOr(entry, "kind", ""))) == "sqlite" ||
         EndsWith(lower, ".sqlite3") || EndsWith(lower, ".db");
}

// Every entry decoded and checked against its digest; database images checked too, so the
// apply pass cannot stop half-way for a reason known beforehand. Entries with a folder part or
// no name are left out; the backup settings of this installation are never restored.
std::variant<std::vector<TRestoreEntry>, TApiReply> VerifiedEntries(const Json& files) {
  std::vector<TRestoreEntry> entries;
  for (const Json& entry : files) {
    if (!entry.is_object()) continue;
    std::string raw_name = JsonTextOr(entry, "name", "");
    std::string name = BareFileName(Trim(raw_name));
    if (name.empty() || raw_name.find("..") != std::string::npos) continue;
    std::optional<std::string> bytes = Base64DecodeSkipping(JsonTextOr(entry, "dataBase64", ""));
    if (!bytes) return Unprocessable("This backup file appears damaged (" + name + ").");
    std::string digest = LowerAscii(Trim(JsonTextOr(entry, "sha256", "")));
    if (!digest.empty() && digest != Sha256Hex(*bytes))
      return Unprocessable("Backup file appears damaged or incomplete (" + name + ").");
    if (LowerAscii(name) == "tavora_backup_config.json") continue;
    bool is_database = IsDatabaseEntry(entry, name);
    if (!is_database && !EndsWith(LowerAscii(name), ".json")) continue;
    entries.push_back({name, std::move(*bytes), is_database});
  }
  // Images are checked once every digest has passed, so the answers keep their order: a damaged
  // entry is a 422, an image that cannot be restored the 500 of the apply pass.
  for (const TRestoreEntry& entry : entries) {
    if (!entry.is_database) continue;
    if (std::string error = CheckDatabaseImage(entry.bytes); !error.empty())
      return SendError("Could not restore your records (" + entry.name + "): " + error, 500);
  }
  return entries;
}

// Writes the entries back under the manager lock: database images first (a failure there stops
// the restore before any store file changed), then the store files. Returns the count written,
// or the refusal.
std::variant<long long, TApiReply> ApplyEntries(TTavoraManager& manager,
                                                const std::vector<TRestoreEntry>& entries) {
  std::lock_guard<std::recursive_mutex> guard(manager.Lock());
  std::string data_folder = manager.BaseDir() + "data";
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  long long restored = 0;
  for (const TRestoreEntry& entry : entries) {
    if (!entry.is_database) continue;
    std::string error =
        RestoreDatabase(data_folder + "/" + entry.name, manager.BaseDir() + "updates", entry.bytes,
                        DatabaseFileSwapOf(manager));
    if (!error.empty())
      return SendError("Could not restore your records (" + entry.name + "): " + error, 500);
    ++restored;
  }
  for (const TRestoreEntry& entry : entries) {
    if (entry.is_database) continue;
    if (WriteFileAtomic(data_folder + "/" + entry.name, entry.bytes).empty()) ++restored;
  }
  ResealStores(manager);
  return restored;
}

}  // namespace

TApiReply RestoreBackup(TTavoraManager& manager, const Json& request) {
  std::string password = RestorePassword(manager, request);
  if (password.empty())
    return Unprocessable("Enter your backup password to unlock and restore this backup.");
  auto container = ContainerOf(request);
  if (auto* refusal = std::get_if<TApiReply>(&container)) return *refusal;
  TOpenedBackup opened = OpenBackup(std::get<std::string>(container), password);
  container = std::string();
  if (!opened.ok) return RefusalAnswer({TRefusalKind::Forbidden, opened.error});

  Json archive = ParseJsonOrDiscarded(opened.text);
  opened.text = std::string();
  if (!archive.is_object()) return Unprocessable(kNotABackupMessage);
  if (JsonTextOr(archive, "magic", "") != kArchiveMagic)
    return Unprocessable("Unsupported backup archive version.");
  std::string slug = LowerAscii(Trim(JsonTextOr(archive, "appSlug", "")));
  if (!slug.empty() && slug != manager.AppSlug())
    return Unprocessable("This backup belongs to '" + slug + "' and cannot be restored into '" +
                         manager.AppSlug() + "'.");
  auto files = archive.find("files");
  if (files == archive.end() || !files->is_array())
    return Unprocessable("Backup archive contains no restorable files.");

  auto verified = VerifiedEntries(*files);
  if (auto* refusal = std::get_if<TApiReply>(&verified)) return *refusal;
  auto applied = ApplyEntries(manager, std::get<std::vector<TRestoreEntry>>(verified));
  if (auto* refusal = std::get_if<TApiReply>(&applied)) return *refusal;
  long long restored = std::get<long long>(applied);

  std::string created_at = JsonTextOr(archive, "createdAt", "");
  NotifyUser(manager, manager.AppName() + " Backup Restored",
             "Restored " + std::to_string(restored) + " record file(s) from backup taken " +
                 (created_at.empty() ? "earlier" : created_at) + ".",
             false, "restore");
  return SendJsonValue(
      Json{{"ok", true},
           {"restoredFiles", restored},
           {"backupCreatedAt", created_at},
           {"backupVersion", JsonTextOr(archive, "version", "")},
           {"message", "Backup (" + (created_at.empty() ? std::string("saved") : created_at) +
                           ") restored safely!"}});
}

}  // namespace tavora
