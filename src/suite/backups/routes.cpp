#include "suite/backups/routes.h"

#include "common/text.h"
#include "suite/backups/backup_config.h"
#include "suite/backups/backup_drives.h"
#include "suite/backups/backup_services.h"
#include "suite/backups/restore_backup.h"
#include "suite/backups/restore_upload.h"
#include "suite/backups/run_backup.h"
#include "suite/json_stores.h"

namespace tavora {
namespace {

// Restores carry a whole backup as Base64 text.
constexpr size_t kRestoreBodyLimit = 512u * 1024 * 1024;

TApiReply PickFolderReply(const Json& body) {
  std::string chosen = PickFolder(JsonTextOr(body, "initialPath", ""));
  if (chosen.empty()) return SendJsonValue(Json{{"ok", false}, {"cancelled", true}});
  return SendJsonValue(Json{{"ok", true}, {"path", chosen}});
}

// True when a scheduled run is due now; the next run is moved on before it starts.
bool TakeDueRun(const TBackupServices& backups, long long now) {
  TStoreHold held = backups.stores.Hold({TStore::BackupConfig});
  Json config = LoadBackupConfig(backups.stores, backups.shop);
  if (!JsonBoolOr(config, "enabled", false)) return false;
  if (Utf8Length(Trim(JsonTextOr(config, "passphrase", ""))) < 4) return false;
  long long next = JsonIntegerOr(config, "nextBackupEpoch", 0);
  if (next >= 1 && next > now) return false;
  config["nextBackupEpoch"] = now + IntervalSeconds(JsonTextOr(config, "interval", ""));
  held.Save(TStore::BackupConfig, config);
  return true;
}

}  // namespace

void BackupTick(const TBackupServices& backups) {
  if (!TakeDueRun(backups, NowUnixSeconds())) return;
  TRunBackupInputs inputs;
  inputs.scheduled = true;
  RunBackup(backups, inputs);
}

// Backups carry every record of the shop: reading the list needs a session, and running,
// changing or restoring them needs the settings permission, as before the route table.
void AddBackupRoutes(TRouteTable& table, const TBackupServices& backups) {
  table.push_back({"GET",
                   "/api/tavora/backup/status",
                   {TAccessNeed::ReadPrivate},
                   TBodyKind::None,
                   [backups](const TRouteCall&) {
                     return SendJsonValue(BackupStatus(backups.stores, backups.shop));
                   }});
  table.push_back({"POST",
                   "/api/tavora/backup/config",
                   {TAccessNeed::Settings},
                   TBodyKind::Json,
                   [backups](const TRouteCall& request) {
                     return ChangeBackupConfig(backups.stores, backups.shop, request.body);
                   }});
  table.push_back({"GET",
                   "/api/tavora/backup/download",
                   {TAccessNeed::Export},
                   TBodyKind::None,
                   [backups](const TRouteCall& request) {
                     return DownloadBackup(backups.stores, backups.shop, request);
                   }});
  table.push_back({"POST",
                   "/api/tavora/backup/run-now",
                   {TAccessNeed::Settings},
                   TBodyKind::Json,
                   [backups](const TRouteCall& request) {
                     return RunBackup(backups, RunNowInputs(request.body));
                   }});
  // A restore body carries a whole backup: it is decoded into a scratch file as it arrives.
  TRouteDecl restore_need{TAccessNeed::Settings};
  restore_need.max_body_bytes = kRestoreBodyLimit;
  restore_need.body_sink = [](const std::string& scratch_folder) {
    return std::make_shared<TRestoreUpload>(scratch_folder);
  };
  table.push_back(
      {"POST", "/api/tavora/backup/restore", restore_need, TBodyKind::Raw,
       [backups](const TRouteCall& request) { return RestoreBackupRoute(backups, request); }});
  table.push_back({"POST",
                   "/api/tavora/backup/pick-folder",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [](const TRouteCall& request) { return PickFolderReply(request.body); }});
}

}  // namespace tavora
