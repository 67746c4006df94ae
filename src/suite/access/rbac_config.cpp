/*
 * Builds the default staff access configuration from a table of preset roles, finds users and
 * roles in a loaded configuration, and answers permission questions. HasPermission first resolves
 * the user's role through FindRole, which is built on FindIn. It returns true at once for a
 * full-access role or the admin role id. Otherwise it picks the user's own actions or the role's,
 * and reads the permission through GrantIn. GrantIn fills in later-added permissions from the
 * preset table. LoadRbac and SaveRbac only pass through to the JSON stores.
 */
#include "suite/access/rbac_config.h"

#include <iterator>
#include <vector>

#include "common/clock.h"
#include "common/text.h"
#include "suite/json_stores.h"

namespace tavora {
namespace {

// One row of the preset table. Actions and PresetDefault index granted by position in
// kPermissionNames, so it must have ten characters.
struct TPresetRole {
  const char* id;
  const char* name;
  const char* description;
  bool full_access;
  std::vector<const char*> views;
  std::vector<const char*> suite_tabs;
  const char* granted;  // one 'Y' or '.' per permission, in kPermissionNames order
};

// As an example of reading granted, cashier "Y...Y....." sets positions 0 and 4, so it grants
// canCreate and canPrint only. Manager "YY.YYY..YY" withholds canDelete, canManageSettings and
// canManageUsers.
const TPresetRole kPresetRoles[] = {
    {"admin",
     "Owner / Administrator",
     "Full unrestricted access to every screen, financial report, user management, backups & "
     "settings.",
     true,
     {"*"},
     {"*"},
     "YYYYYYYYYY"},
    {"manager",
     "Branch / Shift Manager",
     "Operational oversight, daily reports, stock & staff workflows; cannot delete backups or "
     "manage admin accounts.",
     false,
     {"*"},
     {"customers", "hardware", "backups", "updates", "support", "about"},
     "YY.YYY..YY"},
    {"cashier",
     "Cashier / Front Desk",
     "Counter operations, sales, collections, check-ins & receipts. Hides financial reports, "
     "payouts & settings.",
     false,
     {"__preset_frontdesk__"},
     {"customers", "hardware"},
     "Y...Y....."},
    {"accountant",
     "Accountant / Auditor",
     "Financial oversight, reconciliation, reports & exports. Cannot alter system settings or "
     "delete records.",
     false,
     {"__preset_finance__"},
     {"customers", "backups", "about"},
     "...YYY...."},
    {"viewer",
     "Read-Only Viewer",
     "Inspect assigned screens only. All create, edit, delete, refund & settings actions are "
     "blocked.",
     false,
     {"0"},
     {},
     "....Y....."},
};

// Every permission name gets a boolean member, true only where its character is 'Y'.
Json Actions(const char* granted) {
  Json actions = Json::object();
  for (size_t i = 0; i < std::size(kPermissionNames); ++i)
    actions[kPermissionNames[i]] = granted[i] == 'Y';
  return actions;
}

Json TextArray(const std::vector<const char*>& texts) {
  Json array = Json::array();
  for (const char* text : texts) array.push_back(text);
  return array;
}

Json PresetRole(const TPresetRole& preset) {
  return Json{{"id", preset.id},
              {"name", preset.name},
              {"description", preset.description},
              {"isSystem", true},
              {"fullAccess", preset.full_access},
              {"allowedViews", TextArray(preset.views)},
              {"allowedSuiteTabs", TextArray(preset.suite_tabs)},
              {"actions", Actions(preset.granted)}};
}

// The default administrator has no PIN, and useCustomPermissions is false. Its own all-'Y' actions
// are stored but not consulted.
Json DefaultAdministrator() {
  return Json{{"id", "usr-admin"},
              {"name", "Admin / Owner"},
              {"username", "admin"},
              {"roleId", "admin"},
              {"pinHash", ""},
              {"active", true},
              {"useCustomPermissions", false},
              {"allowedViews", Json::array({"*"})},
              {"allowedSuiteTabs", Json::array({"*"})},
              {"actions", Actions("YYYYYYYYYY")},
              {"createdAt", NowTimestamp()}};
}

// Walks the objects of config[list] and returns the first one whose member `by` (or, failing
// that, `or_by` when given) equals the trimmed key ignoring case.
const Json* FindIn(const Json& config, const char* list, std::string_view key, const char* by,
                   const char* or_by) {
  // A blank or whitespace-only key never matches, so an entry cannot be found by an empty id.
  std::string wanted = Trim(key);
  if (wanted.empty() || !config.is_object()) return nullptr;
  auto it = config.find(list);
  if (it == config.end() || !it->is_array()) return nullptr;
  for (const Json& entry : *it) {
    if (!entry.is_object()) continue;
    // Entries are visited in order, and `by` is tried before `or_by` on each one. So an earlier
    // entry matching by username wins over a later one matching by id.
    if (auto id = JsonText(entry, by); id && SameIgnoringCase(*id, wanted)) return &entry;
    if (!or_by) continue;
    if (auto name = JsonText(entry, or_by); name && SameIgnoringCase(*name, wanted)) return &entry;
  }
  return nullptr;
}

// The preset's grant of the permission to the role id, false for a role that is no preset.
bool PresetDefault(std::string_view role_id, std::string_view permission) {
  for (const TPresetRole& preset : kPresetRoles) {
    // The role id match ignores case, so "Cashier" gets the cashier preset's defaults.
    if (!SameIgnoringCase(preset.id, role_id)) continue;
    for (size_t i = 0; i < std::size(kPermissionNames); ++i)
      if (permission == kPermissionNames[i]) return preset.granted[i] == 'Y';
  }
  return false;
}

// Permissions added after the first release: a saved configuration may lack them.
bool IsLaterPermission(std::string_view permission) {
  return permission == "canRefund" || permission == "canDiscount";
}

// The member when actions has it; a later permission the actions lack is the preset's default.
bool GrantIn(const Json& actions, const std::string& name, std::string_view role_id) {
  // Only a missing member falls back to the preset. A member that is present, even false, is read
  // as stored.
  if (!actions.contains(name) && IsLaterPermission(name)) return PresetDefault(role_id, name);
  return JsonBoolOr(actions, name.c_str(), false);
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Lengths are compared first, so strings of different sizes are never lowered. Only ASCII
  // letters fold.
  return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

Json DefaultRbacConfig() {
  Json roles = Json::array();
  // Preset roles are added in table order.
  for (const TPresetRole& preset : kPresetRoles) roles.push_back(PresetRole(preset));
  return Json{{"enabled", false},
              {"requireLoginOnStart", false},
              {"autoLockMinutes", 0},
              {"roles", std::move(roles)},
              {"users", Json::array({DefaultAdministrator()})},
              {"auditLog", Json::array()}};
}

Json LoadRbac(const TJsonStores& stores) {
  return stores.Load(TStore::Rbac);
}

void SaveRbac(TJsonStores& stores, const Json& config) {
  stores.Save(TStore::Rbac, config);
}

const Json* FindUser(const Json& config, std::string_view key) {
  return FindIn(config, "users", key, "id", "username");
}

Json* FindUser(Json& config, std::string_view key) {
  // The const_cast is valid because config itself is non-const here. This overload reuses the
  // const search.
  return const_cast<Json*>(FindUser(static_cast<const Json&>(config), key));
}

const Json* FindRole(const Json& config, std::string_view role_id) {
  return FindIn(config, "roles", role_id, "id", nullptr);
}

bool IsActiveUser(const Json& user) {
  // A user without an "active" member counts as active.
  return JsonBoolOr(user, "active", true);
}

bool HasPermission(const Json& config, const Json* user, std::string_view permission) {
  // A missing or non-object user or configuration holds no permission.
  if (!config.is_object() || !user || !user->is_object() || !IsActiveUser(*user)) return false;
  const std::string role_id = JsonTextOr(*user, "roleId", "");
  const Json* role = FindRole(config, role_id);
  // fullAccess is read from the stored role entry, so setting it on any role grants every
  // permission.
  if (role && JsonBoolOr(*role, "fullAccess", false)) return true;
  // The administrator role keeps full power even when its role entry was edited or removed.
  if (SameIgnoringCase(role_id, "admin")) return true;
  const std::string name(permission);
  auto user_actions = user->find("actions");
  // Custom permissions count only when the user also has an actions object. Otherwise the role's
  // actions decide.
  if (JsonBoolOr(*user, "useCustomPermissions", false) && user_actions != user->end() &&
      user_actions->is_object())
    return GrantIn(*user_actions, name, role_id);
  if (role) {
    auto role_actions = role->find("actions");
    if (role_actions != role->end() && role_actions->is_object())
      return GrantIn(*role_actions, name, role_id);
  }
  // A user whose role id matches no role, and who has no usable custom actions, holds nothing.
  return false;
}

}  // namespace tavora
