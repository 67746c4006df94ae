// CheckRequestAccess: the staff-access gate in front of every "/api/" request.
#include "common/text.h"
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

// Decides a request once staff access is on: finds the session of the token and tests the
// permission the request needs. Until sign-in and roles exist, every request passes.
TGateResult EnforceStaffAccess(TTavoraManager& /*manager*/, const Json& /*config*/,
                               const std::string& /*upper_method*/,
                               const std::string& /*path*/, const std::string& /*query*/,
                               const std::string& /*body*/) {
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
  Json config = LoadJsonStore(TStore::Rbac);
  if (!JsonBoolOr(config, "enabled", false)) return {};
  return EnforceStaffAccess(*this, config, upper_method, path, query, body);
}

}  // namespace tavora
