/*
 * Keeps the backup settings store and answers the backup routes. LoadBackupConfig starts from a
 * full set of defaults, moves a version 1 save into the current shape with UpgradeSavedShape, then
 * overlays it with TakeSaved; every other function reads its settings through that load.
 * ChangeBackupConfig holds the backup and integrations stores together from load to save, applies
 * the request's members, refuses enabling without a usable password, sets the next run time, and
 * answers with BackupStatus only after the hold ends. DownloadBackup checks the requested name,
 * picks the local or drive folder and sends the whole file as Base64.
 */
#include "suite/backups/backup_config.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <vector>

#include "common/clock.h"
#include "common/text.h"
#include "crypto/base64.h"
#include "http/refusal.h"
#include "suite/backups/backup_drives.h"
#include "suite/backups/backup_files.h"
#include "suite/json_stores.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace fs = std::filesystem;
namespace {

const char* const kEnableWithoutPassword =
    "Set a backup password (at least 4 characters) before turning on automatic backups.";
const char* const kInvalidFileName = "Invalid backup filename.";
const char* const kFileNotFound = "Backup archive file not found on disk.";
const char* const kLocalLabel = "On This Device";
const char* const kDriveLabel = "Your Drive / Shared Folder";

// ApplyMembers saves "daily" for any other word, and IntervalSeconds also counts an unknown word
// as 86400.
bool IsKnownInterval(const std::string& word) {
  return word == "hourly" || word == "6hours" || word == "daily" || word == "weekly";
}

// Replaces each member of config by the saved value when that has the default's type; members
// this release does not know (a later one's) are kept as they are.
void TakeSaved(Json& config, const Json& saved) {
  // A missing or non-object save leaves every default in place.
  if (!saved.is_object()) return;
  for (auto& [name, value] : config.items()) {
    auto found = saved.find(name);
    if (found == saved.end()) continue;
    // The types must match exactly: a saved 3.5 for the integer "keepCount" is not an integer, so
    // the default 30 stays.
    bool integer = value.is_number_integer() && found->is_number_integer();
    if (integer || (value.is_string() && found->is_string()) ||
        (value.is_boolean() && found->is_boolean()))
      value = *found;
  }
  // Members found only in the save are copied in, so they are written back unchanged on the next
  // save.
  for (const auto& [name, value] : saved.items())
    if (!config.contains(name)) config[name] = value;
}

// Version 1 stored the full path of the backups folder. A path inside the application folder
// takes the relative form; one that no longer exists and is named like the backups folder was
// the backups folder of the shop's folder on the PC it came from, so it becomes this one's.
std::string FolderFromVersion1(const TShopIdentity& shop, const std::string& stored) {
  const std::string folder = Trim(stored);
  // A blank value stays blank, and BackupFolderPath later reads blank as the application's backups
  // folder.
  if (folder.empty()) return folder;
  std::error_code ec;
  const fs::path path(folder);
  // A failed existence check sets ec, so a path that merely cannot be checked is not treated as
  // gone.
  const bool gone = path.is_absolute() && !fs::exists(path, ec) && !ec;
  if (gone && path.lexically_normal().filename() == kBackupsFolderName) return kBackupsFolderName;
  return StoredBackupFolder(shop, folder);
}

void UpgradeSavedShape(const TShopIdentity& shop, Json& saved) {
  // A save without "configVersion" counts as version 1; a save already at version 2 or later is
  // left untouched.
  if (!saved.is_object() || JsonIntegerOr(saved, "configVersion", 1) >= kBackupConfigVersion)
    return;
  if (auto folder = JsonText(saved, "localFolder"))
    saved["localFolder"] = FolderFromVersion1(shop, *folder);
  // The version is raised even when there is no "localFolder" to convert.
  saved["configVersion"] = kBackupConfigVersion;
}

bool PasswordUsable(const Json& config) {
  // Counts UTF-8 characters of the trimmed text, not bytes, so four accented letters are enough.
  return Utf8Length(Trim(JsonTextOr(config, "passphrase", ""))) >= 4;
}

std::string FileTimeText(const fs::path& path) {
  struct stat info {};
  // When stat fails, "modifiedAt" is an empty text.
  if (stat(path.c_str(), &info) != 0) return {};
  return LocalTimestampOf(static_cast<long long>(info.st_mtime));
}

// The passphrase itself never leaves here; the view carries only its mask and whether it is
// usable.
Json ConfigView(const TShopIdentity& shop, const Json& config, const Json& integrations) {
  long long next = JsonIntegerOr(config, "nextBackupEpoch", 0);
  bool enabled = JsonBoolOr(config, "enabled", false);
  std::string passphrase = JsonTextOr(config, "passphrase", "");
  return Json{{"enabled", enabled},
              {"interval", JsonTextOr(config, "interval", "daily")},
              {"localFolder", EffectiveLocalFolder(shop, config)},
              {"networkFolder", Trim(JsonTextOr(config, "networkFolder", ""))},
              {"remoteCloudEnabled", JsonBoolOr(config, "remoteCloudEnabled", false)},
              {"cloudEmail", Trim(JsonTextOr(config, "cloudEmail", ""))},
              {"lastCloudBackupAt", JsonTextOr(config, "lastCloudBackupAt", "")},
              {"passphraseConfigured", PasswordUsable(config)},
              {"passphraseMask", MaskSecret(passphrase)},
              {"keepCount", JsonIntegerOr(config, "keepCount", kDefaultKeepCount)},
              {"lastBackupAt", JsonTextOr(config, "lastBackupAt", "")},
              {"lastBackupStatus", JsonTextOr(config, "lastBackupStatus", "never")},
              {"lastBackupMessage", JsonTextOr(config, "lastBackupMessage", "")},
              {"lastBackupFile", JsonTextOr(config, "lastBackupFile", "")},
              {"nextBackupAt", enabled && next > 0 ? LocalTimestampOf(next) : ""},
              {"notificationsEnabled", JsonBoolOr(integrations, "notificationsEnabled", true)}};
}

void ApplyMembers(const TShopIdentity& shop, Json& config, const Json& body) {
  if (auto enabled = JsonBool(body, "enabled")) config["enabled"] = *enabled;
  if (auto interval = JsonText(body, "interval")) {
    std::string word = LowerAscii(Trim(*interval));
    // An unknown interval is replaced by "daily" instead of being refused.
    config["interval"] = IsKnownInterval(word) ? word : "daily";
  }
  if (auto folder = JsonText(body, "localFolder")) {
    std::string trimmed = Trim(*folder);
    // A blank folder resets to the relative "backups".
    config["localFolder"] =
        trimmed.empty() ? kBackupsFolderName : StoredBackupFolder(shop, trimmed);
  }
  if (auto folder = JsonText(body, "networkFolder")) config["networkFolder"] = Trim(*folder);
  if (auto cloud = JsonBool(body, "remoteCloudEnabled")) config["remoteCloudEnabled"] = *cloud;
  if (auto email = JsonText(body, "cloudEmail")) config["cloudEmail"] = LowerAscii(Trim(*email));
  // A blank or all-space passphrase keeps the saved one, so the password cannot be cleared through
  // this change.
  if (auto passphrase = JsonText(body, "passphrase"); passphrase && !Trim(*passphrase).empty())
    config["passphrase"] = Trim(*passphrase);
  // A present but non-numeric "keepCount" becomes 30; a number is clamped to 3..365 before the
  // cast, then truncated: 1000 gives 365, 10.9 gives 10.
  if (body.contains("keepCount")) {
    long long keep = kDefaultKeepCount;
    if (auto number = JsonNumber(body, "keepCount"))
      keep = static_cast<long long>(std::clamp(*number, 3.0, 365.0));
    config["keepCount"] = std::clamp<long long>(keep, 3, 365);
  }
}

// %XX sequences of a query value decoded ('+' stays as it is: file names carry no spaces).
std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' needs two hex digits after it; otherwise it is copied as it stands, for example "a%2"
    // stays "a%2".
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Compares the trimmed, lowercased word, so " Hourly " counts as "hourly".
long long IntervalSeconds(const std::string& interval) {
  std::string word = LowerAscii(Trim(interval));
  if (word == "hourly") return 3600;
  if (word == "6hours") return 21600;
  if (word == "weekly") return 604800;
  return 86400;
}

long long NowUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(ClockNow().time_since_epoch()).count();
}

std::string LocalTimestampOf(long long unix_seconds) {
  time_t moment = static_cast<time_t>(unix_seconds);
  struct tm local {};
  // Uses the process's local time zone; the thread-safe localtime_r fills the caller's struct.
  localtime_r(&moment, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

Json LoadBackupConfig(const TJsonStores& stores, const TShopIdentity& shop) {
  Json config{{"configVersion", kBackupConfigVersion},
              {"enabled", false},
              {"interval", "daily"},
              {"localFolder", kBackupsFolderName},
              {"networkFolder", ""},
              {"remoteCloudEnabled", false},
              {"cloudEmail", ""},
              {"lastCloudBackupAt", ""},
              {"passphrase", ""},
              {"keepCount", kDefaultKeepCount},
              {"lastBackupAt", ""},
              {"lastBackupStatus", "never"},
              {"lastBackupMessage", ""},
              {"lastBackupFile", ""},
              {"nextBackupEpoch", 0}};
  // The upgrade must come before TakeSaved, so a version 1 full path is already in its relative
  // form when it replaces the default.
  Json saved = stores.Load(TStore::BackupConfig);
  UpgradeSavedShape(shop, saved);
  TakeSaved(config, saved);
  return config;
}

std::string BackupFolderPath(const TShopIdentity& shop, const std::string& folder) {
  const std::string trimmed = Trim(folder);
  if (trimmed.empty()) return BackupsFolder(shop);
  // A relative folder is joined to the application folder and normalized, so "backups" becomes
  // base_dir plus "backups"; an absolute one is returned as given.
  if (fs::path(trimmed).is_relative())
    return (fs::path(shop.base_dir) / trimmed).lexically_normal().string();
  return trimmed;
}

// Relative, so a shop's folder moved to another PC (or restored on one) still finds its backups.
std::string StoredBackupFolder(const TShopIdentity& shop, const std::string& folder) {
  const fs::path given = fs::path(folder).lexically_normal();
  if (given.is_relative()) return given.string();
  // With base "/srv/shop/", "/srv/shop/backups" gives "backups" while "/mnt/x" gives a path
  // starting with "..", and that is kept in full; an empty result (no relative form) is kept in
  // full too.
  const fs::path inside = given.lexically_relative(fs::path(shop.base_dir).lexically_normal());
  if (inside.empty() || *inside.begin() == "..") return folder;
  return inside.string();
}

std::string EffectiveLocalFolder(const TShopIdentity& shop, const Json& config) {
  return BackupFolderPath(shop, JsonTextOr(config, "localFolder", ""));
}

void ListBackups(const TShopIdentity& shop, const std::string& folder, const std::string& label,
                 Json& list) {
  std::error_code ec;
  // A blank or missing folder adds nothing to the list.
  if (Trim(folder).empty() || !fs::is_directory(folder, ec)) return;
  std::vector<fs::directory_entry> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_directory(ec)) continue;
    if (EndsWith(LowerAscii(entry.path().filename().string()), ".tvrbkp")) files.push_back(entry);
  }
  // Sorted by descending lowercase name; names of one slug end in the yyyymmdd_hhnnss stamp, so
  // their newest comes first.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return LowerAscii(a.path().filename().string()) > LowerAscii(b.path().filename().string());
  });
  for (const fs::directory_entry& entry : files) {
    std::string name = entry.path().filename().string();
    // The same ec is reused; a failed size read shows as 0 bytes.
    auto size = entry.file_size(ec);
    list.push_back(Json{{"fileName", name},
                        {"fullPath", FolderWithSlash(folder) + name},
                        {"location", label},
                        {"matchesApp", StartsWith(LowerAscii(name), shop.slug + "_")},
                        {"modifiedAt", FileTimeText(entry.path())},
                        {"sizeBytes", ec ? 0 : static_cast<long long>(size)}});
  }
}

Json BackupStatus(const TJsonStores& stores, const TShopIdentity& shop) {
  Json config = LoadBackupConfig(stores, shop);
  Json view = ConfigView(shop, config, stores.Load(TStore::Integrations));
  // The view's "localFolder" is already the full path from EffectiveLocalFolder.
  std::string local = view["localFolder"].get<std::string>();
  std::string drive = view["networkFolder"].get<std::string>();
  Json backups = Json::array();
  ListBackups(shop, local, kLocalLabel, backups);
  // The drive folder is listed only when it expands to a different path than the local one, so one
  // folder is never listed twice.
  if (!drive.empty() && ExpandedPath(drive) != ExpandedPath(local))
    ListBackups(shop, drive, kDriveLabel, backups);
  return Json{{"ok", true},
              {"config", std::move(view)},
              {"backups", std::move(backups)},
              {"detectedDrives", DetectBackupDrives(shop.slug)}};
}

TApiReply ChangeBackupConfig(TJsonStores& stores, const TShopIdentity& shop, const Json& body) {
  // Overlong members are refused before any store is held or changed.
  if (auto refused =
          RefuseOverlongMembers(body, {{"interval", "Backup interval", kMaxShortText},
                                       {"localFolder", "Backup folder", kMaxShortText},
                                       {"networkFolder", "Drive folder", kMaxShortText},
                                       {"cloudEmail", "Remote Cloud email", kMaxShortText},
                                       {"passphrase", "Backup password", kMaxShortText}}))
    return *refused;
  {
    // The notifications switch is saved with the backup settings, as one change.
    TStoreHold held = stores.Hold({TStore::BackupConfig, TStore::Integrations});
    // The load sits inside the hold, so no other change can save between this load and the save
    // below.
    Json config = LoadBackupConfig(stores, shop);
    ApplyMembers(shop, config, body);
    bool enabled = JsonBoolOr(config, "enabled", false);
    // Returning here saves nothing; leaving the block releases the hold.
    if (enabled && !PasswordUsable(config))
      return RefusalAnswer({TRefusalKind::Unprocessable, kEnableWithoutPassword});
    // Each save of an enabled schedule restarts it from now: "daily" saved at 10:00 next runs at
    // 10:00 the day after; disabled stores 0.
    config["nextBackupEpoch"] =
        enabled ? NowUnixSeconds() + IntervalSeconds(JsonTextOr(config, "interval", "")) : 0;
    held.Save(TStore::BackupConfig, config);
    // The notifications switch goes to the integrations store under the same hold, only when the
    // body carries it as a boolean.
    if (auto notifications = JsonBool(body, "notificationsEnabled")) {
      Json integrations = held.Load(TStore::Integrations);
      integrations["notificationsEnabled"] = *notifications;
      held.Save(TStore::Integrations, integrations);
    }
  }
  // The status is built after the block ends, so it reads the stores without the hold.
  return SendJsonValue(BackupStatus(stores, shop));
}

TApiReply DownloadBackup(const TJsonStores& stores, const TShopIdentity& shop,
                         const TRouteCall& request) {
  // The value is percent-decoded first, then only its bare file name is used to build the path.
  std::string file = Trim(PercentDecoded(request.Query("file")));
  std::string name = BareFileName(file);
  // Any ".." anywhere in the given value, or a name not ending in ".tvrbkp" in any case, is
  // refused.
  if (name.empty() || file.find("..") != std::string::npos ||
      !EndsWith(LowerAscii(name), ".tvrbkp"))
    return RefusalAnswer({TRefusalKind::Unprocessable, kInvalidFileName});
  const Json config = LoadBackupConfig(stores, shop);
  const std::string local = EffectiveLocalFolder(shop, config);
  const std::string drive = Trim(JsonTextOr(config, "networkFolder", ""));
  std::string path;
  std::error_code ec;
  // A "source" containing "network" in any case reads from the drive folder only; otherwise the
  // local folder is tried first and the drive folder when the file is not there.
  if (LowerAscii(request.Query("source")).find("network") != std::string::npos && !drive.empty()) {
    path = FolderWithSlash(drive) + name;
  } else {
    path = FolderWithSlash(local) + name;
    if (!fs::exists(path, ec) && !drive.empty()) path = FolderWithSlash(drive) + name;
  }
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) return RefusalAnswer({TRefusalKind::NotFound, kFileNotFound});
  // The whole archive is read into memory and encoded at once.
  return SendJsonValue(Json{{"ok", true},
                            {"fileName", name},
                            {"sizeBytes", static_cast<long long>(bytes->size())},
                            {"dataBase64", Base64Encode(*bytes)}});
}

}  // namespace tavora
