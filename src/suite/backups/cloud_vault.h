// What every call to the vendor's backup vault shares: the vault proof, the vault's addresses,
// the e-mail and password a call uses, and the identity members of the request bodies.
//
// The vault is named by the cloud e-mail (or, without one, the machine id) and opened with a
// proof derived from the backup password; the password itself never leaves the program.
#pragma once

#include <string>

#include "common/json_read.h"

namespace tavora {

class TJsonStores;
struct TDeploymentSettings;
struct TShopIdentity;

// Fixed label in front of every proof; the vendor builds proofs with the same label.
inline constexpr const char* kVaultProofLabel = "TVRVAULT1|";
// The shortest password that opens a vault.
inline constexpr size_t kMinVaultPasswordLength = 4;

// Lower-case hex SHA-256 of label + slug + "|" + vault id (trimmed, lower-cased) + "|" +
// password (trimmed). Pure.
std::string CloudProof(const std::string& app_slug, const std::string& vault_id,
                       const std::string& password);

// The vault id: the cloud e-mail, or the machine id when the e-mail is blank.
std::string VaultId(const std::string& cloud_email, const std::string& machine_id);

// The e-mail and password of one vault call.
struct TVaultAccess {
  std::string email;     // trimmed, lower-cased; may be empty
  std::string password;  // trimmed
};

// cloudEmail and passphrase of the request, trimmed (the e-mail lower-cased); a blank one is
// replaced by the saved one of the backup configuration.
TVaultAccess SettleVaultAccess(const TJsonStores& stores, const TShopIdentity& shop,
                               const Json& request);

// The deployment's vendor base + "/api/suite/" + slug + tail. The vault always uses the
// configured vendor base: the vendor-address environment override is not applied to it.
std::string VaultUrl(const TDeploymentSettings& deployment, const TShopIdentity& shop,
                     const std::string& tail);

// {"email", "machine_id"} and, when the password has at least 4 characters, "vault_proof".
Json VaultIdentity(const TShopIdentity& shop, const TVaultAccess& access);

// The name this computer gives the vault: COMPUTERNAME, else HOSTNAME (each trimmed), else the
// system's host name, else "Linux PC".
std::string VaultDeviceName();

}  // namespace tavora
