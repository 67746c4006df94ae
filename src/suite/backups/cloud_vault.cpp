/*
 * Computes the shared parts of every vault call. VaultIdentity ties them together: it names the
 * vault with VaultId and adds the CloudProof hash only for passwords of at least
 * kMinVaultPasswordLength characters.
 */
#include "suite/backups/cloud_vault.h"

#include "common/text.h"
#include "platform/network_address.h"
#include "suite/backups/backup_config.h"
#include "suite/deployment.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"

namespace tavora {

std::string CloudProof(const std::string& app_slug, const std::string& vault_id,
                       const std::string& password) {
  return Sha256Hex(std::string(kVaultProofLabel) + app_slug + "|" + LowerAscii(Trim(vault_id)) +
                   "|" + Trim(password));
}

std::string VaultId(const std::string& cloud_email, const std::string& machine_id) {
  std::string email = Trim(cloud_email);
  return email.empty() ? machine_id : email;
}

TVaultAccess SettleVaultAccess(const TJsonStores& stores, const TShopIdentity& shop,
                               const Json& request) {
  TVaultAccess access{LowerAscii(Trim(JsonTextOr(request, "cloudEmail", ""))),
                      Trim(JsonTextOr(request, "passphrase", ""))};
  // The saved configuration is loaded only when a field is blank, and each blank field is filled
  // on its own.
  if (!access.email.empty() && !access.password.empty()) return access;
  Json config = LoadBackupConfig(stores, shop);
  if (access.email.empty()) access.email = LowerAscii(Trim(JsonTextOr(config, "cloudEmail", "")));
  if (access.password.empty()) access.password = Trim(JsonTextOr(config, "passphrase", ""));
  return access;
}

std::string VaultUrl(const TDeploymentSettings& deployment, const TShopIdentity& shop,
                     const std::string& tail) {
  // The base's trailing slash is removed so a base ending in "/" does not give "//api".
  return TrimTrailingSlash(deployment.vendorApiBase) + "/api/suite/" + shop.slug + tail;
}

Json VaultIdentity(const TShopIdentity& shop, const TVaultAccess& access) {
  Json identity{{"email", access.email}, {"machine_id", shop.machine_id}};
  // E.g. "abc" has 3 characters, so no vault_proof is added and only email and machine_id are
  // sent.
  if (Utf8Length(access.password) >= kMinVaultPasswordLength)
    identity["vault_proof"] =
        CloudProof(shop.slug, VaultId(access.email, shop.machine_id), access.password);
  return identity;
}

std::string VaultDeviceName() {
  for (const char* name : {"COMPUTERNAME", "HOSTNAME"})
    if (std::string value = Trim(EnvText(name)); !value.empty()) return value;
  std::string host = Trim(LocalHostName());
  return host.empty() ? "Linux PC" : host;
}

}  // namespace tavora
