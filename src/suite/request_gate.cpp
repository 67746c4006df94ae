// CheckRequestAccess: the staff-access gate in front of every "/api/" request.
#include <initializer_list>

#include "common/text.h"
#include "suite/access/rbac_config.h"
#include "suite/access/sessions.h"
#include "suite/suite_helpers.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

// Paths that answer without a staff session: the state snapshot, the identity routes, error
// reports and the sign-in routes themselves.
bool IsOpenPath(const std::string& path) {
  if (!StartsWith(path, "/api/")) return true;
  static const char* const kOpen[] = {
      "/api/state",           "/api/tavora/info",        "/api/tavora/sync/ping",
      "/api/tavora/error-report", "/api/tavora/rbac/config", "/api/tavora/rbac/login",
      "/api/tavora/rbac/logout",  "/api/tavora/rbac/save",   "/api/tavora/rbac/audit"};
  for (const char* open : kOpen)
    if (path == open) return true;
  return false;
}

constexpr const char* kSignInRequired =
    R"({"ok":false,"rbacRequired":true,"error":"Please sign in with your staff account to perform this action."})";
constexpr const char* kRestricted =
    R"({"ok":false,"rbacDenied":true,"error":"This action is restricted by your administrator."})";
constexpr const char* kExportDenied =
    R"({"ok":false,"rbacDenied":true,"error":"Your account does not have permission to export or download data."})";
constexpr const char* kReadOnly =
    R"({"ok":false,"rbacDenied":true,"error":"Your account has read-only access and cannot create or modify records."})";

TGateResult Block(int status, const char* body) {
  return {true, status, body};
}

bool IsOneOf(const std::string& path, std::initializer_list<const char*> paths) {
  for (const char* candidate : paths)
    if (path == candidate) return true;
  return false;
}

// The query's "_tvr_tok"; else the "_tvrToken" text of a JSON object body.
std::string SessionToken(const std::string& query, const std::string& body) {
  std::string token = Trim(QueryParam(query, "_tvr_tok"));
  if (!token.empty() || Trim(body).empty()) return token;
  Json parsed = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  return parsed.is_object() ? Trim(JsonTextOr(parsed, "_tvrToken", "")) : "";
}

// Paths that need a session even for reading: backups leave the shop's data on a disk.
bool NeedsSessionToRead(const std::string& path) {
  return StartsWith(path, "/api/tavora/backup/") || path == "/api/tavora/sync/export";
}

bool IsSettingsPath(const std::string& method, const std::string& path) {
  return IsOneOf(path, {"/api/settings", "/api/preset", "/api/tavora/integrations",
                        "/api/tavora/backup/config", "/api/tavora/backup/restore",
                        "/api/tavora/backup/run-now"}) ||
         (path == "/api/tavora/business-profile" && method != "GET");
}

bool IsExportPath(const std::string& path) {
  return IsOneOf(path,
                 {"/api/tavora/backup/download", "/api/export-reports", "/api/tavora/sync/export"});
}

// POST and PUT change records, except on the paths that only show, check or send something.
// "/api/booking-status" changes a booking despite its name.
bool IsRecordWrite(const std::string& method, const std::string& path) {
  if (method != "POST" && method != "PUT") return false;
  if (path == "/api/booking-status") return true;
  for (const char* harmless : {"-view", "preview", "status", "scan", "check-update", "verify",
                               "/api/tavora/open-url", "/api/tavora/notify"})
    if (path.find(harmless) != std::string::npos) return false;
  return true;
}

// Decides a request once staff access is on: finds the session of the token and tests the
// permission the request needs.
TGateResult EnforceStaffAccess(TTavoraManager& manager, const Json& config,
                               const std::string& method, const std::string& path,
                               const std::string& query, const std::string& body) {
  const Json* user = SessionUser(manager, config, SessionToken(query, body));
  if (!user) {
    if (method != "GET" || NeedsSessionToRead(path)) return Block(401, kSignInRequired);
    return {};  // reading without a session is allowed
  }
  auto holds = [&](const char* permission) { return HasPermission(config, user, permission); };
  if (method == "DELETE") return holds("canDelete") ? TGateResult{} : Block(403, kRestricted);
  if (IsSettingsPath(method, path))
    return holds("canManageSettings") ? TGateResult{} : Block(403, kRestricted);
  if (IsExportPath(path))
    return holds("canExport") || holds("canManageSettings") ? TGateResult{}
                                                            : Block(403, kExportDenied);
  if (IsRecordWrite(method, path))
    return holds("canCreate") || holds("canEdit") ? TGateResult{} : Block(403, kReadOnly);
  return {};
}

}  // namespace

TGateResult TTavoraManager::CheckRequestAccess(const std::string& method, const std::string& path,
                                               const std::string& query,
                                               const std::string& body) {
  if (IsOpenPath(path)) return {};
  std::string upper_method = UpperAscii(Trim(method));
  if (upper_method == "OPTIONS") return {};
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Json config = LoadRbac(*this);
  if (!JsonBoolOr(config, "enabled", false)) return {};
  return EnforceStaffAccess(*this, config, upper_method, path, query, body);
}

}  // namespace tavora
