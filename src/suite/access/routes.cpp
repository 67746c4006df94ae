#include "suite/access/routes.h"

#include <chrono>
#include <mutex>

#include "common/json_read.h"
#include "common/text.h"
#include "suite/access/audit.h"
#include "suite/access/pin_hash.h"
#include "suite/access/rbac_config.h"
#include "suite/access/sessions.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

constexpr const char* kAdminRoleId = "admin";
constexpr const char* kFailedPinEvent = "Failed PIN sign-in attempt blocked";

TApiReply JsonReply(const Json& answer, int status = 200) {
  return SendJson(CompactJson(answer), status);
}

std::string TrimmedText(const Json& obj, const char* name) {
  return Trim(JsonTextOr(obj, name, ""));
}

// A user as the user interface may see it: no PIN material, only whether a PIN is set.
Json CleanUser(const Json& user) {
  Json copy = user;
  bool has_pin = !TrimmedText(user, "pinHash").empty();
  copy.erase("pinHash");
  copy.erase("pin");
  copy["hasPin"] = has_pin;
  return copy;
}

Json ArrayOrEmpty(const Json& config, const char* name) {
  auto it = config.find(name);
  return it != config.end() && it->is_array() ? *it : Json::array();
}

// The body's boolean, else the stored one, else the fallback.
bool BoolFrom(const Json& body, const Json& stored, const char* name, bool fallback) {
  return JsonBool(body, name).value_or(JsonBoolOr(stored, name, fallback));
}

long long MillisecondsSinceStart() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whether the save may go ahead, and who makes it. While access control is off anyone may save
// (the first use); once it is on, a signed-in user with "canManageUsers" may, or an active user
// with that right whose PIN is given as the admin PIN.
bool AuthoriseSave(const TTavoraManager& manager, const Json& current, const Json* session_user,
                   const std::string& admin_pin, const Json*& actor) {
  actor = session_user;
  if (!JsonBoolOr(current, "enabled", false)) return true;
  if (actor && HasPermission(current, actor, "canManageUsers")) return true;
  auto users = current.find("users");
  if (admin_pin.empty() || users == current.end() || !users->is_array()) return false;
  for (const Json& user : *users) {
    if (!user.is_object() || !IsActiveUser(user) ||
        !HasPermission(current, &user, "canManageUsers"))
      continue;
    if (PinMatches(manager.AppSlug(), JsonTextOr(user, "id", ""), TrimmedText(user, "pinHash"),
                   admin_pin)) {
      actor = &user;
      return true;
    }
  }
  return false;
}

struct TSavedUsers {
  Json users = Json::array();
  bool has_active_admin = false;
  bool active_admin_has_pin = false;
};

// The users of the save: new PINs hashed, stored hashes kept for users sent without one, ids
// given to new users.
TSavedUsers PrepareUsers(const TTavoraManager& manager, const Json& sent, const Json& current) {
  TSavedUsers out;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (!sent[i].is_object()) continue;
    Json user = sent[i];
    std::string id = TrimmedText(user, "id");
    if (id.empty()) {
      id = "usr-" + std::to_string(MillisecondsSinceStart()) + "-" + std::to_string(i);
      user["id"] = id;
    }
    std::string pin = TrimmedText(user, "pin");
    user.erase("pin");
    user.erase("hasPin");
    if (!pin.empty()) {
      user["pinHash"] = StorablePinHash(manager.AppSlug(), id, pin);
    } else if (TrimmedText(user, "pinHash").empty()) {
      const Json* stored = FindUser(current, id);
      user["pinHash"] = stored ? TrimmedText(*stored, "pinHash") : "";
    }
    if (IsActiveUser(user) && SameIgnoringCase(JsonTextOr(user, "roleId", ""), kAdminRoleId)) {
      out.has_active_admin = true;
      if (!TrimmedText(user, "pinHash").empty()) out.active_admin_has_pin = true;
    }
    out.users.push_back(std::move(user));
  }
  return out;
}

}  // namespace

Json RbacConfigJson(const TTavoraManager& manager, const Json& config, std::string_view token) {
  bool enabled = JsonBoolOr(config, "enabled", false);
  Json users = Json::array();
  for (const Json& user : ArrayOrEmpty(config, "users"))
    if (user.is_object()) users.push_back(CleanUser(user));
  const Json* current = SessionUser(manager, config, token);
  if (!current && !enabled) current = FindUser(config, "usr-admin");
  Json view{{"ok", true},
            {"enabled", enabled},
            {"requireLoginOnStart", JsonBoolOr(config, "requireLoginOnStart", false)},
            {"autoLockMinutes", JsonIntegerOr(config, "autoLockMinutes", 0)},
            {"roles", ArrayOrEmpty(config, "roles")},
            {"users", std::move(users)},
            {"currentUser", current ? CleanUser(*current) : Json(nullptr)},
            {"auditLog", ArrayOrEmpty(config, "auditLog")}};
  std::string trimmed = Trim(token);
  if (!trimmed.empty()) view["token"] = trimmed;
  return view;
}

TApiReply RbacLogin(TTavoraManager& manager, const Json& body) {
  std::string key = TrimmedText(body, "userId");
  if (key.empty()) key = TrimmedText(body, "username");
  std::string pin = TrimmedText(body, "pin");

  std::lock_guard<std::recursive_mutex> guard(manager.Lock());
  Json config = LoadRbac(manager);
  Json* user = FindUser(config, key);
  if (!user) return SendError("User account not found.", 404);
  if (!IsActiveUser(*user))
    return SendError("This staff account is currently suspended. Contact your administrator.", 403);

  const std::string id = JsonTextOr(*user, "id", "");
  const std::string actor = JsonTextOr(*user, "name", key);
  TSignInThrottle& throttle = manager.SignInThrottle;
  if (throttle.IsPaused(id)) {
    AddAudit(config, actor, kFailedPinEvent);
    SaveRbac(manager, config);
    return SendError("Too many incorrect PIN attempts. Please wait a minute and try again.", 429);
  }
  const std::string stored = TrimmedText(*user, "pinHash");
  if (!stored.empty()) {
    if (!PinMatches(manager.AppSlug(), id, stored, pin)) {
      throttle.RecordFailure(id);
      AddAudit(config, actor, kFailedPinEvent);
      SaveRbac(manager, config);
      return SendError("Incorrect PIN. Please try again.", 401);
    }
    // A hash of the older plain form is replaced by the stretched form now that the PIN is known.
    if (IsPlainPinHash(stored)) (*user)["pinHash"] = StorablePinHash(manager.AppSlug(), id, pin);
  }
  throttle.RecordSuccess(id);

  std::string token = IssueSessionToken(manager, *user);
  Json signed_in = CleanUser(*user);
  AddAudit(config, actor, "Signed in (" + JsonTextOr(*user, "roleId", "staff") + ")");
  SaveRbac(manager, config);
  Json answer{{"ok", true},
              {"token", token},
              {"user", std::move(signed_in)},
              {"config", RbacConfigJson(manager, config, token)}};
  return JsonReply(answer);
}

TApiReply RbacLogout(TTavoraManager& manager, const Json& body) {
  std::string token = TrimmedText(body, "token");
  std::lock_guard<std::recursive_mutex> guard(manager.Lock());
  Json config = LoadRbac(manager);
  if (const Json* user = SessionUser(manager, config, token)) {
    AddAudit(config, JsonTextOr(*user, "name", "Staff"), "Signed out / locked workstation");
    SaveRbac(manager, config);
  }
  EndSession(manager, token);
  return SendJson(R"({"ok":true})");
}

TApiReply RbacSave(TTavoraManager& manager, const Json& body) {
  std::string token = TrimmedText(body, "token");
  std::string admin_pin = TrimmedText(body, "adminPin");

  std::lock_guard<std::recursive_mutex> guard(manager.Lock());
  const Json current = LoadRbac(manager);
  const Json* actor = nullptr;
  if (!AuthoriseSave(manager, current, SessionUser(manager, current, token), admin_pin, actor))
    return SendJson(
        R"({"ok":false,"rbacDenied":true,"error":"Administrator permission or Admin PIN is required to update users and roles."})",
        403);

  Json next{
      {"enabled", BoolFrom(body, current, "enabled", false)},
      {"requireLoginOnStart", BoolFrom(body, current, "requireLoginOnStart", false)},
      {"autoLockMinutes",
       JsonInteger(body, "autoLockMinutes").value_or(JsonIntegerOr(current, "autoLockMinutes", 0))},
      {"roles", body.contains("roles") && body["roles"].is_array()
                    ? body["roles"]
                    : ArrayOrEmpty(current, "roles")}};
  const Json sent_users = body.contains("users") && body["users"].is_array()
                              ? body["users"]
                              : ArrayOrEmpty(current, "users");
  TSavedUsers users = PrepareUsers(manager, sent_users, current);
  if (!users.has_active_admin)
    return SendError("At least one active Owner / Administrator account must remain enabled.", 422);
  if (next["enabled"].get<bool>() && !users.active_admin_has_pin)
    return SendError(
        "Set a 4-8 digit PIN on your Owner / Administrator account before turning on Staff "
        "Access.",
        422);
  next["users"] = std::move(users.users);
  next["auditLog"] = ArrayOrEmpty(current, "auditLog");
  std::string note = body.contains("auditNote") && body["auditNote"].is_string()
                         ? TrimmedText(body, "auditNote")
                         : "Updated staff users, roles & screen permissions";
  AddAudit(next, actor ? JsonTextOr(*actor, "name", "Admin") : "Admin", note);
  SaveRbac(manager, next);

  // A save without a session signs in whoever made it: the administrator who has just turned
  // access control on, or the holder of the admin PIN.
  if (token.empty()) {
    const Json* signed_in =
        actor ? FindUser(next, JsonTextOr(*actor, "id", "")) : FindUser(next, "usr-admin");
    if (signed_in) token = IssueSessionToken(manager, *signed_in);
  }
  return JsonReply(RbacConfigJson(manager, next, token));
}

TApiReply RbacAudit(TTavoraManager& manager, const Json& body) {
  std::string event = TrimmedText(body, "event");
  if (event.empty()) return SendJson(R"({"ok":true})");
  std::lock_guard<std::recursive_mutex> guard(manager.Lock());
  Json config = LoadRbac(manager);
  std::string actor = TrimmedText(body, "actor");
  if (actor.empty())
    if (const Json* user = SessionUser(manager, config, TrimmedText(body, "token")))
      actor = JsonTextOr(*user, "name", "Staff");
  AddAudit(config, actor, event);
  SaveRbac(manager, config);
  return SendJson(R"({"ok":true})");
}

void AddAccessRoutes(TSuiteRouteTable& table) {
  table.push_back({{"GET"},
                   "/api/tavora/rbac/config",
                   false,
                   {TAccessNeed::Open},
                   [](TTavoraManager& manager, const TSuiteRequest& request) {
                     std::string token = Trim(request.Query("_tvr_tok"));
                     if (token.empty()) token = Trim(request.Query("token"));
                     std::lock_guard<std::recursive_mutex> guard(manager.Lock());
                     return JsonReply(RbacConfigJson(manager, LoadRbac(manager), token));
                   }});
  auto body_route = [&table](const char* path, TApiReply (*handler)(TTavoraManager&, const Json&)) {
    table.push_back({{"POST"},
                     path,
                     true,
                     {TAccessNeed::Open},
                     [handler](TTavoraManager& manager, const TSuiteRequest& request) {
                       return handler(manager, request.body);
                     }});
  };
  body_route("/api/tavora/rbac/login", RbacLogin);
  body_route("/api/tavora/rbac/logout", RbacLogout);
  body_route("/api/tavora/rbac/save", RbacSave);
  body_route("/api/tavora/rbac/audit", RbacAudit);
}

}  // namespace tavora
