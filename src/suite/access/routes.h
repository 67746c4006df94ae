// The staff access routes: the configuration view, PIN sign-in and sign-out, the configuration
// save and the audit entries of the user interface. They are exempt from the request gate and
// check what they need themselves; each holds the manager lock from its load to its end.
#pragma once

#include <string_view>

#include "suite/suite_routes.h"

namespace tavora {

// The configuration as the user interface sees it: "ok", "enabled", "requireLoginOnStart",
// "autoLockMinutes", "roles", "users" (without "pinHash"/"pin", with "hasPin"), "currentUser"
// (the token's user; the administrator while access control is off; else null), "auditLog" and,
// for a non-blank token, "token". Call with the manager lock held.
Json RbacConfigJson(const TTavoraManager& manager, const Json& config, std::string_view token);

// POST /api/tavora/rbac/login with "userId" or "username" and "pin".
TApiReply RbacLogin(TTavoraManager& manager, const Json& body);
// POST /api/tavora/rbac/logout with "token"; always {"ok":true}.
TApiReply RbacLogout(TTavoraManager& manager, const Json& body);
// POST /api/tavora/rbac/save: the whole edited configuration plus "token", "adminPin" and
// "auditNote".
TApiReply RbacSave(TTavoraManager& manager, const Json& body);
// POST /api/tavora/rbac/audit with "event", "actor" and "token"; always {"ok":true}.
TApiReply RbacAudit(TTavoraManager& manager, const Json& body);

void AddAccessRoutes(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
