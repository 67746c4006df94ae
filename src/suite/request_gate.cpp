// CheckRequestAccess: the staff-access gate in front of every "/api/" request. A request that a
// route row serves is decided by the row's declared need; a method and path that no row serves
// keeps the answer that its path's text gives.
#include <initializer_list>

#include "common/text.h"
#include "http/refusal.h"
#include "suite/access/rbac_config.h"
#include "suite/access/sessions.h"
#include "suite/suite_helpers.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

const TRefusal kSignInRequired{TRefusalKind::Unauthorized,
                               "Please sign in with your staff account to perform this action.",
                               "rbacRequired"};
const TRefusal kRestricted{TRefusalKind::Forbidden,
                           "This action is restricted by your administrator.", "rbacDenied"};
const TRefusal kExportDenied{TRefusalKind::Forbidden,
                             "Your account does not have permission to export or download data.",
                             "rbacDenied"};
const TRefusal kReadOnly{TRefusalKind::Forbidden,
                         "Your account has read-only access and cannot create or modify records.",
                         "rbacDenied"};

TGateResult Block(const TRefusal& refusal) {
  TApiReply answer = RefusalAnswer(refusal);
  return {true, answer.status, answer.body};
}

bool IsOneOf(const std::string& path, std::initializer_list<const char*> paths) {
  for (const char* candidate : paths)
    if (path == candidate) return true;
  return false;
}

// The query's "_tvr_tok"; else the header's token; else the "_tvrToken" text of a JSON object
// body.
std::string SessionToken(const std::string& query, const std::string& header_token,
                         const std::string& body) {
  std::string token = Trim(QueryParam(query, "_tvr_tok"));
  if (token.empty()) token = Trim(header_token);
  if (!token.empty() || Trim(body).empty()) return token;
  const Json parsed = ParseJsonOrDiscarded(body);
  return parsed.is_object() ? Trim(JsonTextOr(parsed, "_tvrToken", "")) : "";
}

// --- Paths that no route row serves: the need comes from the path's text. ---

bool IsOpenPath(const std::string& path) {
  if (!StartsWith(path, "/api/")) return true;
  return IsOneOf(
      path, {"/api/state", "/api/tavora/info", "/api/tavora/sync/ping", "/api/tavora/error-report",
             "/api/tavora/rbac/config", "/api/tavora/rbac/login", "/api/tavora/rbac/logout",
             "/api/tavora/rbac/save", "/api/tavora/rbac/audit"});
}

// Backups leave the shop's data on a disk: reading them needs a session.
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

// The need that the path's text gives a request no row serves.
TAccessNeed NeedFromPathText(const std::string& method, const std::string& path) {
  if (IsOpenPath(path)) return TAccessNeed::Open;
  if (method == "DELETE") return TAccessNeed::Delete;
  if (IsSettingsPath(method, path)) return TAccessNeed::Settings;
  if (IsExportPath(path)) return TAccessNeed::Export;
  if (IsRecordWrite(method, path)) return TAccessNeed::Create;
  return NeedsSessionToRead(path) ? TAccessNeed::ReadPrivate : TAccessNeed::Read;
}

// --- The decision from a need. ---

TGateResult Permit() {
  return {};
}

TGateResult DecideForUser(const Json& config, const Json* user, TAccessNeed need) {
  auto holds = [&](const char* permission) { return HasPermission(config, user, permission); };
  switch (need) {
    case TAccessNeed::Undeclared:
    case TAccessNeed::Open:
    case TAccessNeed::Read:
    case TAccessNeed::ReadPrivate:
      return Permit();
    case TAccessNeed::Create:
    case TAccessNeed::Edit:
      return holds("canCreate") || holds("canEdit") ? Permit() : Block(kReadOnly);
    case TAccessNeed::Delete:
      return holds("canDelete") ? Permit() : Block(kRestricted);
    case TAccessNeed::Export:
      return holds("canExport") || holds("canManageSettings") ? Permit() : Block(kExportDenied);
    case TAccessNeed::Settings:
      return holds("canManageSettings") ? Permit() : Block(kRestricted);
    case TAccessNeed::Users:
      return holds("canManageUsers") ? Permit() : Block(kRestricted);
  }
  return Block(kRestricted);
}

// Without a session, a request that no row serves keeps the answer of its path's text: a GET
// passes unless it reads backups (it finds no route behind the gate anyway). A row's declared
// need always asks for a session, reads included, so receipts, reports and takings are shown
// only to signed-in staff; what the sign-in screen needs is declared open.
bool AnonymousMayPass(bool declared, const std::string& method, const std::string& path) {
  return !declared && method == "GET" && !NeedsSessionToRead(path);
}

}  // namespace

TGateResult TTavoraManager::CheckRequestAccess(const std::string& method, const std::string& path,
                                               const std::string& query, const std::string& body,
                                               std::optional<TAccessNeed> declared,
                                               const std::string& header_token) {
  std::string upper_method = UpperAscii(Trim(method));
  TAccessNeed need = declared.value_or(NeedFromPathText(upper_method, path));
  if (need == TAccessNeed::Open) return Permit();
  if (upper_method == "OPTIONS") return Permit();
  const std::shared_ptr<const Json> access = AccessConfiguration();
  const Json& config = *access;
  if (!JsonBoolOr(config, "enabled", false)) return Permit();
  const Json* user = SessionUser(*this, config, SessionToken(query, header_token, body));
  if (!user) {
    bool passes = AnonymousMayPass(declared.has_value(), upper_method, path);
    return passes ? Permit() : Block(kSignInRequired);
  }
  return DecideForUser(config, user, need);
}

}  // namespace tavora
