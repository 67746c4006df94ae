// The staff access configuration ("tavora_rbac.json"): preset roles, the default administrator
// account, look-ups and the permission test.
//
// A change holds the access store (TJsonStores::Hold or Update) from its load to its save; the
// documents themselves are never shared between threads.
#pragma once

#include <string_view>

#include "common/json_read.h"

namespace tavora {

class TJsonStores;

// The permission names, in their display order.
inline constexpr const char* kPermissionNames[] = {
    "canCreate",      "canEdit",   "canDelete",  "canExport",         "canPrint",
    "canViewFinancials", "canManageSettings", "canManageUsers", "canRefund", "canDiscount"};

// Access control off, the five preset roles, one administrator "usr-admin" without a PIN and an
// empty audit log. Built fresh on each call; "createdAt" is the current local time.
Json DefaultRbacConfig();

// The stored configuration, or DefaultRbacConfig() when the file is missing, unreadable, not
// JSON or not an object.
Json LoadRbac(const TJsonStores& stores);
// Rewrites the file atomically under the store's lock (creating the data folder when missing).
// Raises on failure. A change that holds the store already saves through its TStoreHold.
void SaveRbac(TJsonStores& stores, const Json& config);

// The first user object whose "id", or else "username", equals key ignoring ASCII case (key is
// trimmed). nullptr when the key is blank or nobody matches. Non-object entries are skipped.
const Json* FindUser(const Json& config, std::string_view key);
Json* FindUser(Json& config, std::string_view key);
// The first role object whose "id" equals role_id ignoring ASCII case; nullptr when none.
const Json* FindRole(const Json& config, std::string_view role_id);

// Ids, user names and tokens compare without regard to ASCII letter case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// A user's "active" member: only an explicit false suspends the account.
bool IsActiveUser(const Json& user);

// Whether the user holds the permission: suspended users hold none; a full-access role or the
// "admin" role id holds all; otherwise the user's own actions (when custom permissions are on),
// else the role's actions decide. "canRefund" and "canDiscount", which configurations saved
// before them lack, are then the preset role's default for that role id (not held by others).
bool HasPermission(const Json& config, const Json* user, std::string_view permission);

}  // namespace tavora
