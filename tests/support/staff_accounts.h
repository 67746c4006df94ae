// Staff access turned on in a running server's folder, with one account per preset role.
#pragma once

#include <string>

#include "support/temp_app_folder.h"

namespace tavora::testing {

// Access on; the administrator, one account per preset role ("usr-manager", "usr-cashier",
// "usr-accountant", "usr-viewer"), none with a PIN, and "usr-custom": a cashier whose own
// permissions allow deleting only.
void WriteStaffAccounts(TRunningServer& server);

// Signs the account in through the login route; its token, or empty when refused.
std::string SignInAs(TRunningServer& server, const std::string& user_id);

}  // namespace tavora::testing
