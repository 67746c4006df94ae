// The backup configuration store ("tavora_backup_config.json"): its members and defaults, the
// schedule intervals, the status answer (configuration, saved backups of both folders, detected
// cloud-drive folders) and the configuration change.
#pragma once

#include <cstdint>
#include <string>

#include "suite/suite_routes.h"

namespace tavora {

class TJsonStores;
struct TShopIdentity;

inline constexpr long long kDefaultKeepCount = 30;

// Seconds between automatic runs: "hourly" 3600, "6hours" 21600, "weekly" 604800, else 86400.
long long IntervalSeconds(const std::string& interval);
// Current Unix time in whole seconds (from the process clock).
long long NowUnixSeconds();
// Local "yyyy-mm-dd hh:nn:ss" of a Unix time.
std::string LocalTimestampOf(long long unix_seconds);

// The backups folder's name inside the application folder.
inline constexpr const char* kBackupsFolderName = "backups";
// The shape of the saved settings: 2 keeps the backups folder relative to the application
// folder when it lies inside it; 1 (no "configVersion") kept its full path.
inline constexpr int kBackupConfigVersion = 2;

// The store's members with their defaults, filled in from what is saved (members of the wrong
// type keep their default; members a later release saved are kept), a version 1 file read into
// the current shape. A change holds the store from this load to its save.
Json LoadBackupConfig(const TJsonStores& stores, const TShopIdentity& shop);

// The full path of a backups folder as saved or given: blank is the application folder's
// backups folder, a relative one lies inside the application folder.
std::string BackupFolderPath(const TShopIdentity& shop, const std::string& folder);
// The form a folder is saved in: relative when it lies inside the application folder.
std::string StoredBackupFolder(const TShopIdentity& shop, const std::string& folder);

// The full path of the saved local folder.
std::string EffectiveLocalFolder(const TShopIdentity& shop, const Json& config);

// The saved backup files of one folder, newest first, appended to list.
void ListBackups(const TShopIdentity& shop, const std::string& folder, const std::string& label,
                 Json& list);

// {"ok":true,"config":{...},"backups":[...],"detectedDrives":[...]}; takes no lock.
Json BackupStatus(const TJsonStores& stores, const TShopIdentity& shop);

// POST /api/tavora/backup/config: applies the members present, refuses enabling without a
// password (422, nothing saved), saves and answers like the status.
TApiReply ChangeBackupConfig(TJsonStores& stores, const TShopIdentity& shop, const Json& body);

// GET /api/tavora/backup/download?file=&source=: one saved backup as Base64.
TApiReply DownloadBackup(const TJsonStores& stores, const TShopIdentity& shop,
                         const TRouteCall& request);

}  // namespace tavora
