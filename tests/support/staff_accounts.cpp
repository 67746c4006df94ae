/*
 * Writes a staff-access configuration straight into the running server's store, then signs
 * accounts in over HTTP through the login route.
 */
#include "support/staff_accounts.h"

#include "suite/access/rbac_config.h"

namespace tavora::testing {

void WriteStaffAccounts(TRunningServer& server) {
  Json config = DefaultRbacConfig();
  config["enabled"] = true;
  // Each preset role gets the id "usr-" plus the role, and the role name serves as name, username
  // and role id. The empty pinHash leaves the account without a PIN.
  for (const char* role : {"manager", "cashier", "accountant", "viewer"})
    config["users"].push_back({{"id", std::string("usr-") + role},
                               {"name", role},
                               {"username", role},
                               {"roleId", role},
                               {"pinHash", ""}});
  config["users"].push_back({{"id", "usr-custom"},
                             {"name", "Custom"},
                             {"roleId", "cashier"},
                             {"useCustomPermissions", true},
                             {"actions", {{"canDelete", true}}}});
  server.Server().Manager().SaveJsonStore(TStore::Rbac, config);
}

std::string SignInAs(TRunningServer& server, const std::string& user_id) {
  auto res = server.Client().Post("/api/tavora/rbac/login", Json{{"userId", user_id}}.dump(),
                                  "application/json");
  // A failed request, a status other than 200, or a body with no token all give an empty string.
  return res && res->status == 200 ? Json::parse(res->body).value("token", "") : "";
}

}  // namespace tavora::testing
