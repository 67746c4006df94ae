/*
 * Registers three POST routes that forward to the vendor's vault: status, restore of one stored
 * backup, and deletion of one. Each settles the e-mail and password from the request or the saved
 * configuration, builds the identity body with VaultIdentity and posts to a VaultUrl address.
 * Status and delete use the short request path. Restore uses the streaming transfer and hands the
 * downloaded container to RestoreBackup. A transport failure becomes an Unavailable refusal, and
 * any answer the vendor gives is passed through with its own status.
 */
#include "suite/backups/cloud_routes.h"

#include <utility>

#include "common/text.h"
#include "http/refusal.h"
#include "suite/backups/backup_services.h"
#include "suite/backups/cloud_vault.h"
#include "suite/backups/restore_backup.h"
#include "suite/outbound_client.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

const char* const kStatusUnreachable =
    "Could not connect to Remote Cloud right now. Check your internet connection.";
const char* const kDownloadUnreachable =
    "Could not download backup from Remote Cloud. Check your internet connection.";
const char* const kDeleteUnreachable = "Could not connect to Remote Cloud right now.";
const char* const kNoRestoreChoice = "Select a Remote Cloud backup to restore.";
const char* const kRestorePassword =
    "Enter your Backup Password (at least 4 characters) to unlock and restore this cloud backup.";
const char* const kUnreadableCopy = "Could not read Remote Cloud backup.";
const char* const kEmptyCopy = "Remote Cloud backup copy was empty.";
const char* const kNoDeleteChoice = "Missing backup ID.";

// The vendor's answer as this route's: its status and body, unchanged.
TApiReply PassThrough(const THttpResult& answer) { return SendJson(answer.body, answer.status); }

// A short vault call (status, delete): JSON types, no other headers, the whole-call limit.
THttpResult PostToVault(const TBackupServices& backups, const std::string& tail, const Json& body) {
  return backups.outbound.HttpRequest("POST", VaultUrl(backups.deployment, backups.shop, tail),
                                      CompactJson(body), "application/json", "application/json");
}

// One stored backup's path segment.
std::string BackupSegment(const std::string& backup_id) { return "/" + UrlEncode(backup_id); }

TApiReply VaultStatus(const TBackupServices& backups, const Json& request) {
  // There is no password length check here: with a short or blank password the body simply carries
  // no vault_proof, and the vendor's answer is passed through.
  TVaultAccess access = SettleVaultAccess(backups.stores, backups.shop, request);
  THttpResult answer =
      PostToVault(backups, "/cloud-backup/status", VaultIdentity(backups.shop, access));
  if (!answer.ok) return RefusalAnswer({TRefusalKind::Unavailable, kStatusUnreachable});
  return PassThrough(answer);
}

// The download is a long transfer: a connect limit and the stall guard, no whole-call limit.
THttpResult DownloadFromVault(const TBackupServices& backups, const TVaultAccess& access,
                              const std::string& backup_id) {
  Json body = VaultIdentity(backups.shop, access);
  // The answer is then parsed as JSON for its backup_base64 member.
  body["as_json"] = true;
  TTextBody text(CompactJson(body));
  return backups.outbound.HttpTransfer(
      "POST",
      VaultUrl(backups.deployment, backups.shop,
               "/cloud-backup/download" + BackupSegment(backup_id)),
      text, "application/json", "application/json");
}

TApiReply VaultRestore(const TBackupServices& backups, const Json& request) {
  std::string backup_id = Trim(JsonTextOr(request, "backupId", ""));
  // The id is checked first, so a request without one fails without loading the saved
  // configuration.
  if (backup_id.empty()) return RefusalAnswer({TRefusalKind::Unprocessable, kNoRestoreChoice});
  TVaultAccess access = SettleVaultAccess(backups.stores, backups.shop, request);
  // Counted in UTF-8 characters, not bytes: "abc" (3) is refused, and "äbcd" (4 characters, 5
  // bytes) passes.
  if (Utf8Length(access.password) < kMinVaultPasswordLength)
    return RefusalAnswer({TRefusalKind::Unprocessable, kRestorePassword});

  THttpResult answer = DownloadFromVault(backups, access, backup_id);
  if (!answer.ok) return RefusalAnswer({TRefusalKind::Unavailable, kDownloadUnreachable});
  // A vendor error status reaches the screen unchanged, with its own body.
  if (!IsSuccessStatus(answer.status)) return PassThrough(answer);
  Json reply = ParseJsonOrDiscarded(answer.body);
  // Dropped once parsed, so the text and parsed copies of a possibly large backup do not both stay
  // alive through the restore.
  answer.body = std::string();  // the parsed copy is the one kept
  if (!reply.is_object()) return RefusalAnswer({TRefusalKind::BadGateway, kUnreadableCopy});
  auto copy = reply.find("backup_base64");
  std::string container;
  // A missing or non-string member leaves the container empty, which is refused as NotFound below;
  // the Base64 is trimmed.
  if (copy != reply.end() && copy->is_string()) container = Trim(copy->get_ref<std::string&>());
  // The parsed reply is released before the restore, leaving the container as the only copy.
  reply = Json();
  if (container.empty()) return RefusalAnswer({TRefusalKind::NotFound, kEmptyCopy});
  // The settled password becomes the passphrase that unlocks the container, so a saved password
  // also works when the request gave none.
  return RestoreBackup(backups,
                       Json{{"passphrase", access.password}, {"dataBase64", std::move(container)}});
}

TApiReply VaultDelete(const TBackupServices& backups, const Json& request) {
  std::string backup_id = Trim(JsonTextOr(request, "backupId", ""));
  if (backup_id.empty()) return RefusalAnswer({TRefusalKind::Unprocessable, kNoDeleteChoice});
  TVaultAccess access = SettleVaultAccess(backups.stores, backups.shop, request);
  THttpResult answer = PostToVault(backups, "/cloud-backup/delete" + BackupSegment(backup_id),
                                   VaultIdentity(backups.shop, access));
  if (!answer.ok) return RefusalAnswer({TRefusalKind::Unavailable, kDeleteUnreachable});
  return PassThrough(answer);
}

}  // namespace

// Reading the vault's list needs a session, like the saved backups; restoring one replaces the
// shop's records and deleting one removes a copy, so both need the settings permission, like
// the local restore and backup runs.
void AddCloudBackupRoutes(TRouteTable& table, const TBackupServices& backups) {
  // Each lambda holds a copy of the services struct, whose members refer to the manager's
  // services, so those must outlive the table.
  table.push_back(
      {"POST",
       "/api/tavora/backup/cloud/status",
       {TAccessNeed::ReadPrivate},
       TBodyKind::Json,
       [backups](const TRouteCall& request) { return VaultStatus(backups, request.body); }});
  table.push_back(
      {"POST",
       "/api/tavora/backup/cloud/restore",
       {TAccessNeed::Settings},
       TBodyKind::Json,
       [backups](const TRouteCall& request) { return VaultRestore(backups, request.body); }});
  table.push_back(
      {"POST",
       "/api/tavora/backup/cloud/delete",
       {TAccessNeed::Settings},
       TBodyKind::Json,
       [backups](const TRouteCall& request) { return VaultDelete(backups, request.body); }});
}

}  // namespace tavora
