/*
 * Runs one backup from settled inputs to a recorded outcome. Settle merges the request with the
 * saved backup configuration. The container is then sealed into the local folder, and that folder
 * is pruned. The local copy is the source for the optional drive-folder copy and cloud upload, so
 * it must be written first. OutcomeMessage turns the results into a status and a message, which
 * RecordSuccess stores and NotifyUser announces. The configuration is read once without the store
 * lock; it is held again only while recording the outcome, and reloaded under it so concurrent
 * changes are kept.
 */
#include "suite/backups/run_backup.h"

#include "common/clock.h"
#include "common/text.h"
#include "crypto/base64.h"
#include "http/refusal.h"
#include "suite/backups/backup_archive.h"
#include "suite/backups/backup_config.h"
#include "suite/backups/backup_files.h"
#include "suite/backups/backup_services.h"
#include "suite/backups/cloud_copy.h"
#include "suite/backups/container_file.h"
#include "suite/json_stores.h"
#include "suite/messaging/notifications.h"
#include "suite/shop_identity.h"

namespace tavora {
namespace {

// The refusal when the settled password has fewer than 4 UTF-8 characters.
const char* const kShortPassword = "Enter a backup password of at least 4 characters.";

// The inputs of one run, settled against the saved configuration.
struct TSettledRun {
  std::string password;
  std::string local_folder;
  std::string drive_folder;
  std::string cloud_email;
  bool cloud_wanted = false;
  // Falls back to kDefaultKeepCount when the saved configuration has no "keepCount".
  long long keep_count = kDefaultKeepCount;
};

// The request's text wins when it is non-blank after trimming; otherwise the saved member is used,
// trimmed, or "" when it is missing. Example: a given "  " and a saved passphrase " abcd " give
// "abcd".
std::string GivenOr(const std::string& given, const Json& config, const char* member) {
  std::string trimmed = Trim(given);
  return trimmed.empty() ? Trim(JsonTextOr(config, member, "")) : trimmed;
}

// Loads the configuration without holding the BackupConfig lock; RecordSuccess reloads it under
// the lock before writing.
TSettledRun Settle(const TBackupServices& backups, const TRunBackupInputs& inputs) {
  Json config = LoadBackupConfig(backups.stores, backups.shop);
  TSettledRun run;
  run.password = GivenOr(inputs.password, config, "passphrase");
  run.local_folder =
      BackupFolderPath(backups.shop, GivenOr(inputs.local_folder, config, "localFolder"));
  run.drive_folder = GivenOr(inputs.drive_folder, config, "networkFolder");
  // Lower-cased in ASCII, and RecordSuccess stores this lower-cased form.
  run.cloud_email = LowerAscii(GivenOr(inputs.cloud_email, config, "cloudEmail"));
  // A cloud copy is wanted when either the request asks for it or the saved configuration has
  // remote cloud enabled.
  run.cloud_wanted = inputs.upload_to_cloud || JsonBoolOr(config, "remoteCloudEnabled", false);
  run.keep_count = JsonIntegerOr(config, "keepCount", kDefaultKeepCount);
  return run;
}

// Where the copies of one run landed: drive_error holds CopyFileAtomic's text when the drive copy
// failed, and drive_path is set only on success.
struct TCopies {
  std::string file_name;
  std::string local_path;
  std::string drive_path;
  std::string drive_error;
  bool drive_saved = false;
  TCloudCopyOutcome cloud;
};

// Sets status to "ok" unless a drive folder was named but the copy failed, or a wanted cloud copy
// failed with error text. Example: a drive folder is set, the copy fails with "denied" and no
// cloud is wanted, giving "warning" and "Saved on this device (name), but your Drive / shared
// folder was unreachable: denied".
std::string OutcomeMessage(const TSettledRun& run, const TCopies& copies, std::string& status) {
  const std::string& name = copies.file_name;
  std::string message;
  status = "ok";
  if (run.drive_folder.empty() || copies.drive_saved) {
    if (copies.drive_saved && copies.cloud.saved)
      message = "Backup saved safely to Device, Your Drive & Remote Cloud (" + name + ").";
    else if (copies.cloud.saved)
      message = "Backup saved safely to Device & Remote Cloud (" + name + ").";
    else if (copies.drive_saved)
      message = "Backup saved safely to Device & Your Drive folder (" + name + ").";
    else
      message = "Backup saved safely on this device (" + name + ").";
  } else {
    status = "warning";
    message = "Saved on this device (" + name +
              "), but your Drive / shared folder was unreachable: " + copies.drive_error;
  }
  // A cloud failure without error text leaves the status and message unchanged.
  if (run.cloud_wanted && !copies.cloud.saved && !copies.cloud.error.empty()) {
    status = "warning";
    message += " Remote Cloud note: " + copies.cloud.error;
  }
  return message;
}

// Writes back only the inputs given non-blank, so a scheduled run, whose inputs are blank, keeps
// every saved setting. When schedules are enabled, nextBackupEpoch moves one interval from now,
// which also postpones the schedule after a run-now.
void RecordSuccess(const TBackupServices& backups, const TRunBackupInputs& inputs,
                   const TSettledRun& run, const TCopies& copies, const std::string& status,
                   const std::string& message) {
  TStoreHold held = backups.stores.Hold({TStore::BackupConfig});
  Json config = LoadBackupConfig(backups.stores, backups.shop);
  // The password is stored trimmed, the same form Settle used.
  if (!Trim(inputs.password).empty()) config["passphrase"] = Trim(inputs.password);
  if (!Trim(inputs.local_folder).empty())
    config["localFolder"] = StoredBackupFolder(backups.shop, run.local_folder);
  if (!Trim(inputs.drive_folder).empty()) config["networkFolder"] = run.drive_folder;
  if (!Trim(inputs.cloud_email).empty()) config["cloudEmail"] = run.cloud_email;
  if (copies.cloud.saved) config["lastCloudBackupAt"] = NowTimestamp();
  config["lastBackupAt"] = NowTimestamp();
  config["lastBackupStatus"] = status;
  config["lastBackupMessage"] = message;
  config["lastBackupFile"] = copies.local_path;
  if (JsonBoolOr(config, "enabled", false))
    config["nextBackupEpoch"] =
        NowUnixSeconds() + IntervalSeconds(JsonTextOr(config, "interval", ""));
  held.Save(TStore::BackupConfig, config);
}

// Records the error inside its own scope, so the lock is released before notifying and replying.
// nextBackupEpoch is left untouched here.
TApiReply LocalWriteFailed(const TBackupServices& backups, const TSettledRun& run,
                           const std::string& error) {
  {
    TStoreHold held = backups.stores.Hold({TStore::BackupConfig});
    Json config = LoadBackupConfig(backups.stores, backups.shop);
    config["lastBackupAt"] = NowTimestamp();
    config["lastBackupStatus"] = "error";
    config["lastBackupMessage"] = "Local folder write failed: " + error;
    held.Save(TStore::BackupConfig, config);
  }
  NotifyUser(backups.notifier, backups.shop.name + " Backup Failed",
             "Could not save backup to " + run.local_folder + ": " + error, false, "error");
  return RefusalAnswer(
      {TRefusalKind::Failed, "Could not save backup to " + run.local_folder + " (" + error + ")."});
}

}  // namespace

TApiReply RunBackup(const TBackupServices& backups, const TRunBackupInputs& inputs) {
  TSettledRun run = Settle(backups, inputs);
  // Checks the settled password, so a blank request falls back to the saved one; nothing is
  // written when it is refused.
  if (Utf8Length(run.password) < 4)
    return RefusalAnswer({TRefusalKind::Unprocessable, kShortPassword});

  TCopies copies;
  copies.file_name = BackupFileName(backups.shop.slug, ClockNow());
  copies.local_path = FolderWithSlash(run.local_folder) + copies.file_name;
  TSavedContainer saved =
      SaveBackupContainer(backups.shop, copies.local_path, run.password, NowTimestamp());
  // A failed local save stops the run before any pruning, drive copy or upload, since all of them
  // depend on the local file.
  if (!saved.error.empty()) return LocalWriteFailed(backups, run, saved.error);
  // Pruning runs after the new file exists, so keep_count includes it.
  PruneBackups(run.local_folder, backups.shop.slug, run.keep_count);
  if (!run.drive_folder.empty()) {
    std::string drive_path = FolderWithSlash(run.drive_folder) + copies.file_name;
    // An empty result means the copy landed; any text is the error shown in the warning.
    copies.drive_error = CopyFileAtomic(copies.local_path, drive_path);
    copies.drive_saved = copies.drive_error.empty();
    if (copies.drive_saved) {
      copies.drive_path = drive_path;
      // The drive folder is pruned only when this run's copy reached it.
      PruneBackups(run.drive_folder, backups.shop.slug, run.keep_count);
    }
  }
  // The upload reads the sealed container from the local copy.
  if (run.cloud_wanted)
    copies.cloud =
        CloudUpload(backups, copies.file_name, run.cloud_email, run.password, copies.local_path);

  std::string status;
  std::string message = OutcomeMessage(run, copies, status);
  // The outcome is recorded before the notification goes out.
  RecordSuccess(backups, inputs, run, copies, status, message);
  NotifyUser(backups.notifier,
             backups.shop.name + (inputs.scheduled ? " Scheduled Backup Saved" : " Backup Saved"),
             message, false, "backup");

  // When want_container is set, dataBase64 is added from the saved local file; a file that cannot
  // be read back gives empty text.
  Json reply{{"ok", true},
             {"fileName", copies.file_name},
             {"localPath", copies.local_path},
             {"networkPath", copies.drive_path},
             {"networkSaved", copies.drive_saved},
             {"cloudSaved", copies.cloud.saved},
             {"cloudError", copies.cloud.error},
             {"packedFiles", saved.packed_files},
             {"sizeBytes", static_cast<long long>(saved.size_bytes)},
             {"status", status},
             {"message", message}};
  // The browser's download wants the whole file in the reply: read back from the saved copy.
  if (inputs.want_container)
    reply["dataBase64"] = Base64Encode(ReadFileBytes(copies.local_path).value_or(""));
  return SendJsonValue(reply);
}

// Missing members give blank texts and false flags, so RunBackup uses the saved configuration for
// them.
TRunBackupInputs RunNowInputs(const Json& body) {
  TRunBackupInputs inputs;
  inputs.password = JsonTextOr(body, "passphrase", "");
  inputs.local_folder = JsonTextOr(body, "localFolder", "");
  inputs.drive_folder = JsonTextOr(body, "networkFolder", "");
  inputs.cloud_email = JsonTextOr(body, "cloudEmail", "");
  inputs.upload_to_cloud = JsonBoolOr(body, "uploadToCloud", false);
  inputs.want_container = JsonBoolOr(body, "downloadBase64", false);
  return inputs;
}

}  // namespace tavora
