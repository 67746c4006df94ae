#include "suite/access/routes.h"

#include <chrono>
#include <optional>
#include <vector>

#include "common/json_read.h"
#include "common/text.h"
#include "http/refusal.h"
#include "suite/access/audit.h"
#include "suite/access/pin_hash.h"
#include "suite/access/rbac_config.h"
#include "suite/access/sessions.h"
#include "suite/access_service.h"
#include "suite/json_stores.h"
#include "suite/shop_identity.h"

namespace tavora {
namespace {

constexpr const char* kAdminRoleId = "admin";
constexpr const char* kFailedPinEvent = "Failed PIN sign-in attempt blocked";

TApiReply JsonReply(const Json& answer) {
  return SendJson(CompactJson(answer));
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

// PIN checks and new PIN hashes are slow on purpose, so they run without the access store's
// lock: the routes copy what they need under the lock, hash, then take the lock again, load
// afresh and go on only when the account the hash was checked against is unchanged (else they
// start over, a few times at most).
constexpr int kStaleRetries = 5;
constexpr const char* kBusyMessage = "The staff list is being changed. Please try again.";
constexpr const char* kThrottledMessage =
    "Too many incorrect PIN attempts. Please wait a minute and try again.";
// The administrator PIN is one secret shared by every account that may manage users, so its
// wrong attempts are counted together, under one key.
constexpr const char* kAdminPinKey = "";

// held covers the access store.
TApiReply RefuseThrottled(TStoreHold& held, Json& config, const std::string& actor) {
  AddAudit(config, actor, kFailedPinEvent);
  held.Save(TStore::Rbac, config);
  return RefusalAnswer({TRefusalKind::TooMany, kThrottledMessage});
}

// One sign-in try; nullopt when the account changed while its PIN was checked.
std::optional<TApiReply> TrySignIn(const TAccessRouteServices& staff, const std::string& key,
                                   const std::string& pin) {
  std::string id, stored;
  std::optional<TPinAttempt> attempt;
  {
    TStoreHold held = staff.stores.Hold({TStore::Rbac});
    Json config = held.Load(TStore::Rbac);
    const Json* user = FindUser(config, key);
    if (!user) return RefusalAnswer({TRefusalKind::NotFound, "User account not found."});
    if (!IsActiveUser(*user))
      return RefusalAnswer(
          {TRefusalKind::Forbidden,
           "This staff account is currently suspended. Contact your administrator."});
    id = JsonTextOr(*user, "id", "");
    // Counted before the PIN is checked: parallel guesses share the account's five attempts.
    attempt.emplace(staff.access.SignInThrottle(), id);
    if (!attempt->Taken()) return RefuseThrottled(held, config, JsonTextOr(*user, "name", key));
    stored = TrimmedText(*user, "pinHash");
  }

  const bool matches = stored.empty() || PinMatches(staff.shop.slug, id, stored, pin);
  // A hash of the older plain form is replaced by the stretched form now that the PIN is known.
  const std::string upgraded =
      matches && IsPlainPinHash(stored) ? StorablePinHash(staff.shop.slug, id, pin) : "";

  TStoreHold held = staff.stores.Hold({TStore::Rbac});
  Json config = held.Load(TStore::Rbac);
  Json* user = FindUser(config, id);
  if (!user || !IsActiveUser(*user) || TrimmedText(*user, "pinHash") != stored)
    return std::nullopt;
  const std::string actor = JsonTextOr(*user, "name", key);
  if (!matches) {
    attempt->Failed();
    AddAudit(config, actor, kFailedPinEvent);
    held.Save(TStore::Rbac, config);
    return RefusalAnswer({TRefusalKind::Unauthorized, "Incorrect PIN. Please try again."});
  }
  if (!upgraded.empty()) (*user)["pinHash"] = upgraded;
  attempt->Succeeded();

  std::string token = IssueSessionToken(staff.access, *user);
  Json signed_in = CleanUser(*user);
  AddAudit(config, actor, "Signed in (" + JsonTextOr(*user, "roleId", "staff") + ")");
  held.Save(TStore::Rbac, config);
  Json answer{{"ok", true},
              {"token", token},
              {"user", std::move(signed_in)},
              {"config", RbacConfigJson(staff.access, config, token)}};
  return JsonReply(answer);
}

// Whether a signed-in user may save without the administrator PIN: anyone while access control
// is off (the first use), else a user with "canManageUsers".
bool SessionMaySave(const Json& current, const Json* session_user) {
  return !JsonBoolOr(current, "enabled", false) ||
         (session_user && HasPermission(current, session_user, "canManageUsers"));
}

// An account whose PIN may stand in as the administrator PIN: active, allowed to manage users,
// with a stored PIN hash.
struct TPinHolder {
  std::string id;
  std::string stored;
};

std::vector<TPinHolder> AdminPinHolders(const Json& current) {
  std::vector<TPinHolder> holders;
  for (const Json& user : ArrayOrEmpty(current, "users")) {
    if (!user.is_object() || !IsActiveUser(user) ||
        !HasPermission(current, &user, "canManageUsers"))
      continue;
    std::string stored = TrimmedText(user, "pinHash");
    if (!stored.empty()) holders.push_back({JsonTextOr(user, "id", ""), stored});
  }
  return holders;
}

// The id of the first holder whose PIN is admin_pin; empty when none. Slow: runs unlocked.
std::string MatchAdminPin(const std::string& slug, const std::vector<TPinHolder>& holders,
                          const std::string& admin_pin) {
  for (const TPinHolder& holder : holders)
    if (PinMatches(slug, holder.id, holder.stored, admin_pin)) return holder.id;
  return {};
}

// Whether the account that matched the administrator PIN still holds the same PIN and rights.
bool StillHoldsPin(const Json& current, const std::vector<TPinHolder>& checked,
                   const std::string& id) {
  std::string stored;
  for (const TPinHolder& holder : checked)
    if (holder.id == id) stored = holder.stored;
  for (const TPinHolder& holder : AdminPinHolders(current))
    if (holder.id == id) return holder.stored == stored;
  return false;
}

struct TSavedUsers {
  Json users = Json::array();
  bool has_active_admin = false;
  bool active_admin_has_pin = false;
};

// The users of the save as far as they can be made without the stored configuration: ids given
// to new users, "pin" and "hasPin" dropped, new PINs hashed (slow: runs unlocked).
Json HashNewPins(const std::string& slug, const Json& sent) {
  Json users = Json::array();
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
    if (!pin.empty()) user["pinHash"] = StorablePinHash(slug, id, pin);
    users.push_back(std::move(user));
  }
  return users;
}

// Users sent without a PIN hash keep their stored one; counts the active administrators.
TSavedUsers KeepStoredPins(Json users, const Json& current) {
  TSavedUsers out;
  for (Json& user : users) {
    if (TrimmedText(user, "pinHash").empty()) {
      const Json* stored = FindUser(current, TrimmedText(user, "id"));
      user["pinHash"] = stored ? TrimmedText(*stored, "pinHash") : "";
    }
    if (IsActiveUser(user) && SameIgnoringCase(JsonTextOr(user, "roleId", ""), kAdminRoleId)) {
      out.has_active_admin = true;
      if (!TrimmedText(user, "pinHash").empty()) out.active_admin_has_pin = true;
    }
  }
  out.users = std::move(users);
  return out;
}

TApiReply RefuseSave() {
  return RefusalAnswer(
      {TRefusalKind::Forbidden,
       "Administrator permission or Admin PIN is required to update users and roles.",
       "rbacDenied"});
}

// One save try; nullopt when the stored configuration changed while PINs were hashed.
std::optional<TApiReply> TrySave(const TAccessRouteServices& staff, const Json& body) {
  std::string token = TrimmedText(body, "token");
  const std::string admin_pin = TrimmedText(body, "adminPin");

  std::vector<TPinHolder> holders;
  std::optional<TPinAttempt> attempt;  // set when the administrator PIN is checked
  {
    TStoreHold held = staff.stores.Hold({TStore::Rbac});
    Json read = held.Load(TStore::Rbac);
    const Json* session_user = SessionUser(staff.access, read, token);
    if (!SessionMaySave(read, session_user)) {
      if (admin_pin.empty()) return RefuseSave();
      attempt.emplace(staff.access.AdminPinThrottle(), kAdminPinKey);
      if (!attempt->Taken())
        return RefuseThrottled(held, read,
                               session_user ? JsonTextOr(*session_user, "name", "Admin") : "Admin");
      holders = AdminPinHolders(read);
    }
  }
  const bool pin_checked = attempt.has_value();
  const std::string pin_holder =
      pin_checked ? MatchAdminPin(staff.shop.slug, holders, admin_pin) : "";
  const bool sends_users = body.contains("users") && body["users"].is_array();
  Json hashed_users = sends_users ? HashNewPins(staff.shop.slug, body["users"]) : Json::array();

  TStoreHold held = staff.stores.Hold({TStore::Rbac});
  const Json current = held.Load(TStore::Rbac);
  // Stored users carry no PIN text, so keeping them needs no hashing.
  if (!sends_users) hashed_users = HashNewPins(staff.shop.slug, ArrayOrEmpty(current, "users"));
  const Json* actor = SessionUser(staff.access, current, token);
  if (!SessionMaySave(current, actor)) {
    if (!pin_checked) return admin_pin.empty() ? RefuseSave() : std::optional<TApiReply>();
    if (pin_holder.empty()) {
      attempt->Failed();
      return RefuseSave();
    }
    if (!StillHoldsPin(current, holders, pin_holder)) return std::nullopt;
    attempt->Succeeded();
    actor = FindUser(current, pin_holder);
  }

  // Members a later release stored, and this one does not know, stay as they are.
  Json next = current.is_object() ? current : Json::object();
  next["enabled"] = BoolFrom(body, current, "enabled", false);
  next["requireLoginOnStart"] = BoolFrom(body, current, "requireLoginOnStart", false);
  next["autoLockMinutes"] =
      JsonInteger(body, "autoLockMinutes").value_or(JsonIntegerOr(current, "autoLockMinutes", 0));
  next["roles"] = body.contains("roles") && body["roles"].is_array()
                      ? body["roles"]
                      : ArrayOrEmpty(current, "roles");
  TSavedUsers users = KeepStoredPins(std::move(hashed_users), current);
  if (!users.has_active_admin)
    return RefusalAnswer(
        {TRefusalKind::Unprocessable,
         "At least one active Owner / Administrator account must remain enabled."});
  if (next["enabled"].get<bool>() && !users.active_admin_has_pin)
    return RefusalAnswer(
        {TRefusalKind::Unprocessable,
         "Set a 4-8 digit PIN on your Owner / Administrator account before turning on Staff "
         "Access."});
  next["users"] = std::move(users.users);
  next["auditLog"] = ArrayOrEmpty(current, "auditLog");
  next["anonymousAuditLog"] = ArrayOrEmpty(current, "anonymousAuditLog");
  std::string note = body.contains("auditNote") && body["auditNote"].is_string()
                         ? TrimmedText(body, "auditNote")
                         : "Updated staff users, roles & screen permissions";
  AddAudit(next, actor ? JsonTextOr(*actor, "name", "Admin") : "Admin", note);
  held.Save(TStore::Rbac, next);

  // A save without a session signs in whoever made it: the administrator who has just turned
  // access control on, or the holder of the admin PIN.
  if (token.empty()) {
    const Json* signed_in =
        actor ? FindUser(next, JsonTextOr(*actor, "id", "")) : FindUser(next, "usr-admin");
    if (signed_in) token = IssueSessionToken(staff.access, *signed_in);
  }
  return JsonReply(RbacConfigJson(staff.access, next, token));
}

// What the sign-in screen needs while staff access is on and nobody is signed in: the flags
// and, per user, only what picks an account. Roles, permissions and the audit log stay with
// signed-in staff.
Json SignInView(const Json& config, const std::string& token) {
  Json users = Json::array();
  for (const Json& user : ArrayOrEmpty(config, "users")) {
    if (!user.is_object()) continue;
    Json entry = Json::object();
    for (const char* member : {"id", "name", "username", "roleId", "active"})
      if (user.contains(member)) entry[member] = user[member];
    users.push_back(std::move(entry));
  }
  Json view{{"ok", true},
            {"enabled", true},
            {"requireLoginOnStart", JsonBoolOr(config, "requireLoginOnStart", false)},
            {"autoLockMinutes", JsonIntegerOr(config, "autoLockMinutes", 0)},
            {"users", std::move(users)},
            {"currentUser", nullptr}};
  if (!token.empty()) view["token"] = token;
  return view;
}

}  // namespace

Json RbacConfigJson(const TAccessService& access, const Json& config, std::string_view token) {
  bool enabled = JsonBoolOr(config, "enabled", false);
  const Json* current = SessionUser(access, config, token);
  if (!current && !enabled) current = FindUser(config, "usr-admin");
  std::string trimmed = Trim(token);
  if (enabled && !current) return SignInView(config, trimmed);
  Json users = Json::array();
  for (const Json& user : ArrayOrEmpty(config, "users"))
    if (user.is_object()) users.push_back(CleanUser(user));
  Json view{{"ok", true},
            {"enabled", enabled},
            {"requireLoginOnStart", JsonBoolOr(config, "requireLoginOnStart", false)},
            {"autoLockMinutes", JsonIntegerOr(config, "autoLockMinutes", 0)},
            {"roles", ArrayOrEmpty(config, "roles")},
            {"users", std::move(users)},
            {"currentUser", current ? CleanUser(*current) : Json(nullptr)},
            {"auditLog", ArrayOrEmpty(config, "auditLog")},
            {"anonymousAuditLog", ArrayOrEmpty(config, "anonymousAuditLog")}};
  if (!trimmed.empty()) view["token"] = trimmed;
  return view;
}

TApiReply RbacLogin(const TAccessRouteServices& staff, const Json& body) {
  std::string key = TrimmedText(body, "userId");
  if (key.empty()) key = TrimmedText(body, "username");
  std::string pin = TrimmedText(body, "pin");
  for (int attempt = 0; attempt < kStaleRetries; ++attempt)
    if (std::optional<TApiReply> reply = TrySignIn(staff, key, pin)) return *reply;
  return RefusalAnswer({TRefusalKind::Unavailable, kBusyMessage});
}

TApiReply RbacLogout(const TAccessRouteServices& staff, const Json& body) {
  std::string token = TrimmedText(body, "token");
  TStoreHold held = staff.stores.Hold({TStore::Rbac});
  Json config = held.Load(TStore::Rbac);
  if (const Json* user = SessionUser(staff.access, config, token)) {
    AddAudit(config, JsonTextOr(*user, "name", "Staff"), "Signed out / locked workstation");
    held.Save(TStore::Rbac, config);
  }
  EndSession(staff.access, token);
  return SendJson(R"({"ok":true})");
}

// The texts of a save that are kept: each user's and role's name and the user's sign-in name,
// and the audit note.
std::optional<std::string> OverlongAccessText(const Json& body) {
  const Json empty = Json::array();
  const Json& users = body.contains("users") && body["users"].is_array() ? body["users"] : empty;
  for (const Json& user : users) {
    const std::string name = JsonTextOr(user, "name", "");
    const std::string username = JsonTextOr(user, "username", "");
    if (auto overlong = OverlongText(
            {{"Staff name", name, kMaxShortText}, {"Username", username, kMaxShortText}}))
      return overlong;
  }
  const Json& roles = body.contains("roles") && body["roles"].is_array() ? body["roles"] : empty;
  for (const Json& role : roles)
    if (auto overlong = OverlongText({{"Role name", JsonTextOr(role, "name", ""), kMaxShortText}}))
      return overlong;
  return OverlongText({{"Audit note", JsonTextOr(body, "auditNote", ""), kMaxNoteText}});
}

TApiReply RbacSave(const TAccessRouteServices& staff, const Json& body) {
  if (auto overlong = OverlongAccessText(body))
    return RefusalAnswer({TRefusalKind::Unprocessable, *overlong});
  for (int attempt = 0; attempt < kStaleRetries; ++attempt)
    if (std::optional<TApiReply> reply = TrySave(staff, body)) return *reply;
  return RefusalAnswer({TRefusalKind::Unavailable, kBusyMessage});
}

TApiReply RbacAudit(const TAccessRouteServices& staff, const Json& body) {
  std::string event = TrimmedText(body, "event");
  if (event.empty()) return SendJson(R"({"ok":true})");
  if (auto overlong = OverlongText({{"Audit event", event, kMaxNoteText}}))
    return RefusalAnswer({TRefusalKind::Unprocessable, *overlong});
  std::string token = TrimmedText(body, "token");
  if (token.empty()) token = TrimmedText(body, "_tvrToken");
  // The actor is whoever holds the session, never a name the caller chose; without a session
  // the entry goes to the anonymous list.
  staff.stores.Update(TStore::Rbac, [&](Json& config) {
    if (const Json* user = SessionUser(staff.access, config, token))
      AddAudit(config, JsonTextOr(*user, "name", "Staff"), event);
    else
      AddAnonymousAudit(config, event);
  });
  return SendJson(R"({"ok":true})");
}

void AddAccessRoutes(TRouteTable& table, const TAccessRouteServices& staff) {
  table.push_back({"GET",
                   "/api/tavora/rbac/config",
                   {TAccessNeed::Open},
                   TBodyKind::None,
                   [staff](const TRouteCall& request) {
                     std::string token = Trim(request.Query("_tvr_tok"));
                     if (token.empty()) token = Trim(request.Query("token"));
                     return JsonReply(RbacConfigJson(staff.access, LoadRbac(staff.stores), token));
                   }});
  auto body_route = [&table, &staff](
                        const char* path,
                        TApiReply (*handler)(const TAccessRouteServices&, const Json&)) {
    table.push_back(
        {"POST",
         path,
         {TAccessNeed::Open},
         TBodyKind::Json,
         [handler, staff](const TRouteCall& request) { return handler(staff, request.body); }});
  };
  body_route("/api/tavora/rbac/login", RbacLogin);
  body_route("/api/tavora/rbac/logout", RbacLogout);
  body_route("/api/tavora/rbac/save", RbacSave);
  body_route("/api/tavora/rbac/audit", RbacAudit);
}

}  // namespace tavora
