/*
 * Applies the actions that phones queued on the relay by replaying each as an HTTP request to the
 * local server. An action is sent only when its method and its path without the query match an
 * allow-list entry, and its target has no byte that could change the request line. Every skipped
 * or refused action becomes one problem line, and all problems of a batch go into a single user
 * notification. The returned count is the number of actions the server answered with a 2xx status.
 */
#include "suite/sync/queued_actions.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "common/text.h"
#include "suite/messaging/notifications.h"
#include "suite/sync/local_server.h"
#include "suite/sync/sync_services.h"

namespace tavora {
namespace {

// Exact method and path pairs; a query may follow the path but is not compared.
constexpr std::pair<const char*, const char*> kAllowedActions[] = {
    {"POST", "/api/booking"},      {"POST", "/api/booking-status"},
    {"POST", "/api/sale"},         {"POST", "/api/commission-payout"},
    {"POST", "/api/stylist"},      {"POST", "/api/service"},
    {"POST", "/api/product"},      {"POST", "/api/tavora/customers"},
    {"GET", "/api/state"},         {"GET", "/api/receipt-view"},
    {"GET", "/api/payout-view"},   {"GET", "/api/report-preview"},
};

// Entries listed in the notification; the rest are counted.
constexpr size_t kListedProblems = 20;
// Longest method, path or reason shown, in bytes (cut at a character boundary).
constexpr size_t kShownTextBytes = 200;

// A text fit for one line of the notification: control bytes shown as "?", long texts cut.
std::string Shown(const std::string& text) {
  std::string shown = text;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  if (shown.size() <= kShownTextBytes) return shown;
  size_t end = kShownTextBytes;
  while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) --end;
  return shown.substr(0, end) + "...";
}

// Printable ASCII without spaces or a fragment: nothing that could change the request line.
bool IsPlainRequestTarget(const std::string& path) {
  for (unsigned char c : path)
    if (c <= 0x20 || c >= 0x7F || c == '#') return false;
  return true;
}

// When there is no '?', find gives npos and the whole path is kept.
std::string PathWithoutQuery(const std::string& path) { return path.substr(0, path.find('?')); }

// What the server said when it refused: its "error" text, else the status.
std::string RefusalReason(const THttpResult& result) {
  // No transport answer at all; otherwise the reason comes from the body's "error" text or from
  // the status.
  if (!result.ok) return "no answer from the local server";
  Json answer = ParseJsonOrDiscarded(result.body);
  if (answer.is_object()) {
    std::string error = Trim(JsonTextOr(answer, "error", ""));
    if (!error.empty()) return error;
  }
  return "HTTP " + std::to_string(result.status);
}

// "METHOD path: reason"; the query is left out, as it may hold a session token.
std::string Problem(const TQueuedAction& action, const std::string& reason) {
  return Shown(action.method) + " " + Shown(PathWithoutQuery(action.path)) + ": " + Shown(reason);
}

void ReportProblems(const TNotifier& notifier, const std::vector<std::string>& problems) {
  if (problems.empty()) return;
  std::string body = std::to_string(problems.size()) + " phone action(s) were not applied: ";
  for (size_t i = 0; i < problems.size() && i < kListedProblems; ++i)
    body += (i ? "; " : "") + problems[i];
  if (problems.size() > kListedProblems)
    body += "; and " + std::to_string(problems.size() - kListedProblems) + " more";
  NotifyUser(notifier, "Team Sync", body, false, "sync");
}

}  // namespace

TQueuedAction ReadQueuedAction(const Json& element) {
  TQueuedAction action;
  // The method defaults to POST when absent or blank, and is upper-cased so "get" matches the GET
  // entries.
  action.method = UpperAscii(Trim(JsonTextOr(element, "method", "POST")));
  if (action.method.empty()) action.method = "POST";
  action.path = Trim(JsonTextOr(element, "path", ""));
  // GET actions carry no body.
  if (action.method == "GET") return action;
  auto body = element.find("body");
  if (body != element.end() && body->is_object()) action.body = CompactJson(*body);
  else if (body != element.end() && body->is_string()) action.body = body->get<std::string>();
  else action.body = "{}";
  return action;
}

bool IsAllowedQueuedAction(const std::string& method, const std::string& path) {
  // The byte check runs on the whole target, query included, before the allow-list match on the
  // bare path.
  if (!IsPlainRequestTarget(path)) return false;
  std::string bare = PathWithoutQuery(path);
  for (const auto& [allowed_method, allowed_path] : kAllowedActions)
    if (method == allowed_method && bare == allowed_path) return true;
  return false;
}

int ApplyQueuedActions(const TSyncServices& sync, const Json& actions) {
  if (!actions.is_array()) return 0;
  int applied = 0;
  std::vector<std::string> problems;
  for (const Json& element : actions) {
    // Elements that are not objects are counted as problems and never sent.
    if (!element.is_object()) {
      problems.push_back("(not an action): not allowed");
      continue;
    }
    TQueuedAction action = ReadQueuedAction(element);
    if (!IsAllowedQueuedAction(action.method, action.path)) {
      problems.push_back(Problem(action, "not allowed"));
      continue;
    }
    THttpResult result =
        sync.outbound.HttpRequest(action.method, LocalServerUrl(sync.port(), action.path),
                                  action.body, "application/json", "application/json");
    // An action counts only with a transport answer and a 2xx status; anything else is reported
    // with the server's reason.
    if (result.ok && IsSuccessStatus(result.status)) ++applied;
    else problems.push_back(Problem(action, RefusalReason(result)));
  }
  // Called once after the loop, and does nothing when every action was applied.
  ReportProblems(sync.notifier, problems);
  return applied;
}

}  // namespace tavora
