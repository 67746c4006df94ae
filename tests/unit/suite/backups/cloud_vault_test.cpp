// The vault proof, the vault id and the device name the vault is told.
#include <gtest/gtest.h>

#include "crypto/sha256.h"
#include "platform/network_address.h"
#include "suite/backups/cloud_vault.h"
#include "support/scoped_env.h"

namespace tavora {
namespace {

using testing::TScopedEnv;

// The proof the vendor computes for owner@shop.example / pass1234 of this application.
const char* const kOwnerProof = "e55cce83f7bc1ddfa404cc1a4b93e7416c3a34bd73329b463566db8be1f42ece";

TEST(CloudVaultTest, ProofOfTheVaultIdAndPassword) {
  struct TCase {
    const char* what;
    const char* email;
    const char* machine_id;
    const char* password;
    std::string expected;
  } cases[] = {
      {"plain e-mail", "owner@shop.example", "TVM-0A1B2C3D4E5F", "pass1234", kOwnerProof},
      {"e-mail with capitals and spaces", "  Owner@Shop.EXAMPLE ", "TVM-0A1B2C3D4E5F",
       " pass1234\t", kOwnerProof},
      {"no e-mail: the machine id in lower case", "", "TVM-0A1B2C3D4E5F", "pass1234",
       Sha256Hex("TVRVAULT1|tavora-salon-spa|tvm-0a1b2c3d4e5f|pass1234")},
      {"blank e-mail counts as none", "   ", "TVM-0A1B2C3D4E5F", "pass1234",
       Sha256Hex("TVRVAULT1|tavora-salon-spa|tvm-0a1b2c3d4e5f|pass1234")},
      {"the password keeps its case", "owner@shop.example", "TVM-0A1B2C3D4E5F", "Pass1234",
       Sha256Hex("TVRVAULT1|tavora-salon-spa|owner@shop.example|Pass1234")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The proof is the SHA-256 hex of a fixed prefix, the application slug, the vault id and the
    // password joined by "|". The vault id is the trimmed, lower-cased e-mail or, when that is
    // blank, the lower-cased machine id. The password is trimmed but keeps its case.
    EXPECT_EQ(CloudProof("tavora-salon-spa", VaultId(c.email, c.machine_id), c.password),
              c.expected);
  }
}

TEST(CloudVaultTest, DeviceNameFromTheEnvironmentThenTheHostName) {
  // Read once for the case where neither variable is set; if it is empty, a fixed fallback name is
  // expected instead.
  std::string host = LocalHostName();
  struct TCase {
    std::optional<std::string> computer_name;
    std::optional<std::string> host_name;
    std::string expected;
  } cases[] = {
      {" FRONT-DESK ", "salon-box", "FRONT-DESK"},
      {"  ", " salon-box ", "salon-box"},
      {std::nullopt, std::nullopt, host.empty() ? "Linux PC" : host},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.expected);
    TScopedEnv computer("COMPUTERNAME", c.computer_name);
    TScopedEnv hostname("HOSTNAME", c.host_name);
    // A non-blank COMPUTERNAME wins, trimmed; a blank one falls through to HOSTNAME, also trimmed;
    // with neither set, the local host name is used.
    EXPECT_EQ(VaultDeviceName(), c.expected);
  }
}

}  // namespace
}  // namespace tavora
