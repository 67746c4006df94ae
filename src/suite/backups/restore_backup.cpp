#include "suite/backups/restore_backup.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "common/text.h"
#include "crypto/backup_cipher.h"
#include "crypto/container_stream.h"
#include "http/refusal.h"
#include "suite/access_service.h"
#include "suite/backups/archive_reader.h"
#include "suite/backups/backup_archive.h"
#include "suite/backups/backup_config.h"
#include "suite/backups/backup_files.h"
#include "suite/backups/backup_services.h"
#include "suite/backups/database_image.h"
#include "suite/backups/restore_upload.h"
#include "suite/backups/sealed_stores.h"
#include "suite/json_stores.h"
#include "suite/messaging/notifications.h"
#include "suite/shop_identity.h"

namespace tavora {
namespace {

TApiReply Unprocessable(const std::string& message) {
  return RefusalAnswer({TRefusalKind::Unprocessable, message});
}

TApiReply Unreadable() {
  return RefusalAnswer(
      {TRefusalKind::NotFound, "Selected backup archive file could not be read from folder."});
}

// One checked entry of the archive, ready to be written.
struct TRestoreEntry {
  std::string name;
  const TEntryData* data = nullptr;
  bool is_database = false;
};

// The password of the request, else the saved one; empty when neither has 4 characters.
std::string RestorePassword(const TBackupServices& backups, const Json& request) {
  std::string password = Trim(JsonTextOr(request, "passphrase", ""));
  if (Utf8Length(password) >= 4) return password;
  password = Trim(JsonTextOr(LoadBackupConfig(backups.stores, backups.shop), "passphrase", ""));
  return Utf8Length(password) >= 4 ? password : std::string();
}

// The "dataBase64" of the request, trimmed, without a copy of the text.
std::string_view UploadedText(const Json& request) {
  auto found = request.find("dataBase64");
  if (found == request.end() || !found->is_string()) return {};
  std::string_view text = found->get_ref<const std::string&>();
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsBase64Text(std::string_view text) {
  TBase64StreamDecoder decoder;
  std::string bytes;
  constexpr size_t kPiece = 1 << 20;
  for (size_t at = 0; at < text.size(); at += kPiece) {
    bytes.clear();
    if (!decoder.Add(text.substr(at, kPiece), bytes)) return false;
  }
  return decoder.Finish(bytes);
}

// The source of the container: the browser's upload, already decoded into a scratch file as it
// arrived, or held in the request (a cloud copy), decoded as it is read; else the saved file,
// read in pieces. Else the refusal.
std::variant<std::unique_ptr<TByteSource>, TApiReply> ContainerSourceOf(
    const Json& request, const TRestoreUpload* upload) {
  if (upload && upload->HasData()) {
    if (upload->WriteFailed())
      return RefusalAnswer({TRefusalKind::Failed,
                            "The uploaded backup could not be kept on this PC for restoring."});
    if (!upload->DataDecoded()) return Unprocessable("Uploaded backup file could not be decoded.");
    auto file = std::make_unique<TFileSource>();
    if (!file->Open(upload->ContainerPath())) return Unreadable();
    return file;
  }
  std::string_view uploaded = UploadedText(request);
  if (!uploaded.empty()) {
    if (!IsBase64Text(uploaded)) return Unprocessable("Uploaded backup file could not be decoded.");
    return std::make_unique<TBase64TextSource>(uploaded);
  }
  std::string path = Trim(JsonTextOr(request, "filePath", ""));
  if (path.empty())
    return Unprocessable("Select a saved backup from the list or choose a backup file to restore.");
  auto file = std::make_unique<TFileSource>();
  if (!file->Open(path)) return Unreadable();
  return file;
}

bool IsDatabaseEntry(const Json& entry, const std::string& name) {
  std::string lower = LowerAscii(name);
  return LowerAscii(Trim(JsonTextOr(entry, "kind", ""))) == "sqlite" ||
         EndsWith(lower, ".sqlite3") || EndsWith(lower, ".db");
}

// Whether an entry's database image passes the integrity check; an image held in memory is
// checked from a scratch copy.
bool ImageIsWhole(const TEntryData& data, const std::string& scratch_folder) {
  if (!data.file.Path().empty()) return DatabaseFileIsWhole(data.file.Path());
  std::error_code ec;
  std::filesystem::create_directories(scratch_folder, ec);
  TScratchFile copy(UniqueScratchPath(scratch_folder, "restore"));
  return WriteFileAtomic(copy.Path(), data.bytes).empty() && DatabaseFileIsWhole(copy.Path());
}

// Every entry decoded and checked against its digest; database images checked too, so the
// apply pass cannot stop half-way for a reason known beforehand. Entries with a folder part or
// no name are left out; the backup settings of this installation are never restored.
std::variant<std::vector<TRestoreEntry>, TApiReply> VerifiedEntries(
    const std::vector<TArchiveEntry>& files, const std::string& scratch_folder) {
  std::vector<TRestoreEntry> entries;
  for (const TArchiveEntry& file : files) {
    if (!file.is_object) continue;
    const Json& entry = file.members;
    std::string raw_name = JsonTextOr(entry, "name", "");
    std::string name = BareFileName(Trim(raw_name));
    if (name.empty() || raw_name.find("..") != std::string::npos) continue;
    if (!file.data.decoded) return Unprocessable("This backup file appears damaged (" + name + ").");
    std::string digest = LowerAscii(Trim(JsonTextOr(entry, "sha256", "")));
    if (!digest.empty() && digest != file.data.sha256_hex)
      return Unprocessable("Backup file appears damaged or incomplete (" + name + ").");
    if (LowerAscii(name) == "tavora_backup_config.json") continue;
    bool is_database = IsDatabaseEntry(entry, name);
    if (!is_database && !EndsWith(LowerAscii(name), ".json")) continue;
    entries.push_back({name, &file.data, is_database});
  }
  // Images are checked once every digest has passed, so the answers keep their order: a damaged
  // entry is a 422, an image that cannot be restored the 500 of the apply pass. A database that
  // is damaged inside (sealed as it was) is refused before anything is written: restored, it
  // would fail every later read of the shop's records.
  for (const TRestoreEntry& entry : entries) {
    if (!entry.is_database) continue;
    if (std::string error = CheckDatabaseImage(entry.data->size, entry.data->head); !error.empty())
      return RefusalAnswer(
          {TRefusalKind::Failed, "Could not restore your records (" + entry.name + "): " + error});
    if (!ImageIsWhole(*entry.data, scratch_folder))
      return Unprocessable("The backup's database is damaged; nothing was restored.");
  }
  return entries;
}

// Writes the entries back with every store held: database images first (a failure there stops
// the restore before any store file changed), then the store files. Returns the count written,
// or the refusal.
std::variant<long long, TApiReply> ApplyEntries(const TBackupServices& backups,
                                                const std::vector<TRestoreEntry>& entries) {
  TStoreHold held = backups.stores.HoldAll();
  std::string data_folder = backups.shop.base_dir + "data";
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  long long restored = 0;
  for (const TRestoreEntry& entry : entries) {
    if (!entry.is_database) continue;
    std::string target = data_folder + "/" + entry.name;
    std::string scratch = backups.shop.base_dir + "updates";
    const TEntryData& data = *entry.data;
    std::string error =
        data.file.Path().empty()
            ? RestoreDatabase(target, scratch, data.bytes, backups.database_swap)
            : RestoreDatabaseFile(target, scratch, data.file.Path(), backups.database_swap);
    if (!error.empty())
      return RefusalAnswer(
          {TRefusalKind::Failed, "Could not restore your records (" + entry.name + "): " + error});
    ++restored;
  }
  for (const TRestoreEntry& entry : entries) {
    if (entry.is_database) continue;
    std::string target = data_folder + "/" + entry.name;
    const TEntryData& data = *entry.data;
    std::string error = data.file.Path().empty() ? WriteFileAtomic(target, data.bytes)
                                                 : CopyFileAtomic(data.file.Path(), target);
    if (error.empty()) ++restored;
  }
  ResealStores(backups.shop, held);
  backups.access.ForgetConfiguration();
  return restored;
}

}  // namespace

TApiReply RestoreBackup(const TBackupServices& backups, const Json& request,
                        const TRestoreUpload* upload) {
  std::string password = RestorePassword(backups, request);
  if (password.empty())
    return Unprocessable("Enter your backup password to unlock and restore this backup.");
  auto source = ContainerSourceOf(request, upload);
  if (auto* refusal = std::get_if<TApiReply>(&source)) return *refusal;
  TArchiveReader reader(backups.shop.base_dir + "updates");
  bool is_json = true;
  std::string refused;
  try {
    refused = OpenContainer(*std::get<std::unique_ptr<TByteSource>>(source), password,
                            [&](std::string_view text) { return is_json = reader.Add(text); });
  } catch (const std::runtime_error&) {
    return Unreadable();
  }
  if (!refused.empty()) return RefusalAnswer({TRefusalKind::Forbidden, refused});
  if (!is_json || !reader.Finish()) return Unprocessable(kNotABackupMessage);

  TReadArchive& read = reader.Archive();
  const Json& archive = read.top;
  if (JsonTextOr(archive, "magic", "") != kArchiveMagic)
    return Unprocessable("Unsupported backup archive version.");
  std::string slug = LowerAscii(Trim(JsonTextOr(archive, "appSlug", "")));
  if (!slug.empty() && slug != backups.shop.slug)
    return Unprocessable("This backup belongs to '" + slug + "' and cannot be restored into '" +
                         backups.shop.slug + "'.");
  if (!read.files_is_array) return Unprocessable("Backup archive contains no restorable files.");

  auto verified = VerifiedEntries(read.files, backups.shop.base_dir + "updates");
  if (auto* refusal = std::get_if<TApiReply>(&verified)) return *refusal;
  auto applied = ApplyEntries(backups, std::get<std::vector<TRestoreEntry>>(verified));
  if (auto* refusal = std::get_if<TApiReply>(&applied)) return *refusal;
  long long restored = std::get<long long>(applied);

  std::string created_at = JsonTextOr(archive, "createdAt", "");
  NotifyUser(backups.notifier, backups.shop.name + " Backup Restored",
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

TApiReply RestoreBackupRoute(const TBackupServices& backups, const TRouteCall& request) {
  auto upload = std::dynamic_pointer_cast<TRestoreUpload>(request.raw.body_sink);
  if (!upload) return RestoreBackup(backups, request.body);
  return RestoreBackup(backups, upload->Members(), upload.get());
}

}  // namespace tavora
