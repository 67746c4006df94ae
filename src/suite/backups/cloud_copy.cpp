/*
 * Uploads a saved backup file to the vendor's vault as one JSON object whose Base64 member is
 * streamed from the file. UploadBodyPrefix renders every member except the file as JSON and leaves
 * the Base64 string open. TBase64FileBody then appends the encoded file and the closing text.
 */
#include "suite/backups/cloud_copy.h"

#include "common/text.h"
#include "suite/backups/backup_services.h"
#include "suite/backups/cloud_vault.h"
#include "suite/base64_file_body.h"
#include "suite/outbound_client.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

// The JSON text of the upload body up to the opening quote of "backup_base64"; the file's
// Base64 and the closing '"}' follow it on the wire.
std::string UploadBodyPrefix(const TShopIdentity& shop, const std::string& file_name,
                             const TVaultAccess& access) {
  Json head = VaultIdentity(shop, access);
  head["filename"] = file_name;
  head["device_name"] = VaultDeviceName();
  head["app_version"] = kTavoraVersion;
  std::string text = CompactJson(head);
  text.pop_back();  // the closing '}'
  return text + ",\"backup_base64\":\"";
}

}  // namespace

const char* const kCloudUploadUnreachable =
    "Could not connect to Remote Cloud right now. Your backup is still saved safely on this "
    "device.";

TCloudCopyOutcome CloudUpload(const TBackupServices& backups, const std::string& file_name,
                              const std::string& cloud_email, const std::string& password,
                              const std::string& saved_path) {
  // Trimmed and lower-cased like SettleVaultAccess, so the proof matches the one other vault calls
  // send.
  TVaultAccess access{LowerAscii(Trim(cloud_email)), Trim(password)};
  TBase64FileBody body(UploadBodyPrefix(backups.shop, file_name, access), saved_path, "\"}");
  THttpResult answer = backups.outbound.HttpTransfer(
      "POST", VaultUrl(backups.deployment, backups.shop, "/cloud-backup/upload"), body,
      "application/json", "application/json");
  // Only a failed transfer gets the fixed text; any HTTP answer, even an error status, is read
  // below.
  if (!answer.ok) return {false, kCloudUploadUnreachable};

  Json reply = ParseJsonOrDiscarded(answer.body);
  bool is_object = reply.is_object();
  if (is_object && IsSuccessStatus(answer.status) &&
      JsonBoolOr(reply, "ok", false))
    return {true, ""};
  std::string error = is_object ? Trim(JsonTextOr(reply, "error", "")) : std::string();
  if (error.empty())
    error = "Remote Cloud upload did not complete (code " + std::to_string(answer.status) + ").";
  return {false, error};
}

}  // namespace tavora
