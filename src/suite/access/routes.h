// The staff access routes: the configuration view, PIN sign-in and sign-out, the configuration
// save and the audit entries of the user interface. They are exempt from the request gate and
// check what they need themselves; each holds the access store from its load to its save, and
// checks or hashes PINs without it.
#pragma once

#include <string_view>

#include "suite/suite_routes.h"

namespace tavora {

class TAccessService;
class TJsonStores;
struct TShopIdentity;

// What the access routes use; references to the manager's services, which outlive the rows.
struct TAccessRouteServices {
  TJsonStores& stores;        // the access configuration and its audit logs
  TAccessService& access;     // the sessions and the sign-in throttles
  const TShopIdentity& shop;  // the slug every PIN hash is made with
};

// The configuration as the user interface sees it: "ok", "enabled", "requireLoginOnStart",
// "autoLockMinutes", "roles", "users" (without "pinHash"/"pin", with "hasPin"), "currentUser"
// (the token's user; the administrator while access control is off; else null), "auditLog" and,
// for a non-blank token, "token".
Json RbacConfigJson(const TAccessService& access, const Json& config, std::string_view token);

// POST /api/tavora/rbac/login with "userId" or "username" and "pin".
TApiReply RbacLogin(const TAccessRouteServices& staff, const Json& body);
// POST /api/tavora/rbac/logout with "token"; always {"ok":true}.
TApiReply RbacLogout(const TAccessRouteServices& staff, const Json& body);
// POST /api/tavora/rbac/save: the whole edited configuration plus "token", "adminPin" and
// "auditNote".
TApiReply RbacSave(const TAccessRouteServices& staff, const Json& body);
// POST /api/tavora/rbac/audit with "event", "actor" and "token"; always {"ok":true}.
TApiReply RbacAudit(const TAccessRouteServices& staff, const Json& body);

void AddAccessRoutes(TRouteTable& table, const TAccessRouteServices& staff);

}  // namespace tavora
