// The backup configuration store ("tavora_backup_config.json"): its members and defaults, the
// schedule intervals, the status answer (configuration, saved backups of both folders, detected
// cloud-drive folders) and the configuration change.
#pragma once

#include <cstdint>
#include <string>

#include "suite/suite_routes.h"

namespace tavora {

inline constexpr long long kDefaultKeepCount = 30;

// Seconds between automatic runs: "hourly" 3600, "6hours" 21600, "weekly" 604800, else 86400.
long long IntervalSeconds(const std::string& interval);
// Current Unix time in whole seconds (from the process clock).
long long NowUnixSeconds();
// Local "yyyy-mm-dd hh:nn:ss" of a Unix time.
std::string LocalTimestampOf(long long unix_seconds);

// The store's 14 members with their defaults, filled in from what is saved (members of the
// wrong type keep their default). Call with the manager lock held.
Json LoadBackupConfig(const TTavoraManager& manager);

// The saved local folder trimmed, or the backups folder when blank.
std::string EffectiveLocalFolder(const TTavoraManager& manager, const Json& config);

// The saved backup files of one folder, newest first, appended to list.
void ListBackups(const TTavoraManager& manager, const std::string& folder, const std::string& label,
                 Json& list);

// {"ok":true,"config":{...},"backups":[...],"detectedDrives":[...]}; takes the manager lock.
Json BackupStatus(const TTavoraManager& manager);

// POST /api/tavora/backup/config: applies the members present, refuses enabling without a
// password (422, nothing saved), saves and answers like the status.
TApiReply ChangeBackupConfig(TTavoraManager& manager, const Json& body);

// GET /api/tavora/backup/download?file=&source=: one saved backup as Base64.
TApiReply DownloadBackup(TTavoraManager& manager, const TSuiteRequest& request);

}  // namespace tavora
