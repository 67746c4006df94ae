// The staff-access gate's answer for every route and a few paths that no route serves, for every
// preset role, through the real server. The table was taken from the gate as it decided by the
// path's text; deciding by the route row gives the same answers, except on the rows marked
// "changed": with staff access on, reading records needs a signed-in session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/salon_routes.h"
#include "app/request_pipeline.h"
#include "suite/access/rbac_config.h"
#include "suite/suite_routes.h"
#include "support/cups_scheduler.h"
#include "support/staff_accounts.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::SignInAs;
using testing::TRunningServer;
using testing::WriteStaffAccounts;

// One letter per caller, in this order: anonymous, admin, manager, cashier, accountant,
// viewer, and a cashier whose own permissions allow deleting only.
const char* const kCallers[] = {
    "", "usr-admin", "usr-manager", "usr-cashier", "usr-accountant", "usr-viewer", "usr-custom"};

// '.' the gate lets the request through; 'S' 401 sign-in required; 'R' 403 restricted by the
// administrator; 'E' 403 no export permission; 'W' 403 read-only account.
char GateLetter(int status, const std::string& body) {
  if (body ==
      R"({"ok":false,"rbacRequired":true,"error":"Please sign in with your staff account to perform this action."})")
    return status == 401 ? 'S' : '?';
  if (body ==
      R"({"ok":false,"rbacDenied":true,"error":"This action is restricted by your administrator."})")
    return status == 403 ? 'R' : '?';
  if (body ==
      R"({"ok":false,"rbacDenied":true,"error":"Your account does not have permission to export or download data."})")
    return status == 403 ? 'E' : '?';
  if (body ==
      R"({"ok":false,"rbacDenied":true,"error":"Your account has read-only access and cannot create or modify records."})")
    return status == 403 ? 'W' : '?';
  return '.';
}

char AskGate(TRunningServer& server, const std::string& method, const std::string& path,
             const std::string& token) {
  httplib::Request req;
  req.method = method;
  req.path = path;
  // Reads and deletes carry the token in the query, writes in the body, as the front end does.
  if (method == "GET" || method == "DELETE" || method == "OPTIONS") {
    if (!token.empty()) req.path += "?_tvr_tok=" + token;
  } else {
    req.body = token.empty() ? "{}" : Json{{"_tvrToken", token}}.dump();
    req.set_header("Content-Type", "application/json");
  }
  auto res = server.Client().send(req);
  return res ? GateLetter(res->status, res->body) : '!';
}

TEST(GateEquivalenceTest, EveryRouteGetsTheSameGateAnswerForEveryRole) {
  struct TCase {
    const char* method;
    const char* path;
    const char* answers;  // one letter per caller of kCallers
  };
  const TCase cases[] = {
      // Salon routes.
      {"GET", "/api/state", "S......"},  // changed: was "......."
      {"POST", "/api/settings", "S.RRRRR"},
      {"POST", "/api/preset", "S.RRRRR"},
      {"POST", "/api/stylist", "S...WWW"},
      {"POST", "/api/service", "S...WWW"},
      {"POST", "/api/product", "S...WWW"},
      {"POST", "/api/booking", "S...WWW"},
      {"POST", "/api/booking-status", "S...WWW"},
      {"POST", "/api/sale", "S...WWW"},
      {"POST", "/api/commission-payout", "S...WWW"},
      {"GET", "/api/receipt-view", "S......"},    // changed: was "......."
      {"GET", "/api/payout-view", "S......"},     // changed: was "......."
      {"GET", "/api/report-preview", "S......"},  // changed: was "......."
      {"POST", "/api/export-reports", "S..E.EE"},
      // Added since the gate reads the rows: a read and an export.
      {"GET", "/api/figures/daily", "S......"},
      {"GET", "/api/export/sales.csv", "S..E.EE"},
      // Suite routes.
      {"GET", "/api/tavora/info", "......."},
      {"GET", "/api/tavora/sync/ping", "......."},
      {"POST", "/api/tavora/open-url", "S......"},
      {"POST", "/api/tavora/integrations", "S.RRRRR"},
      {"POST", "/api/tavora/notify", "S......"},
      {"GET", "/api/tavora/rbac/config", "......."},
      {"POST", "/api/tavora/rbac/login", "......."},
      {"POST", "/api/tavora/rbac/logout", "......."},
      {"POST", "/api/tavora/rbac/save", "......."},
      {"POST", "/api/tavora/rbac/audit", "......."},
      {"GET", "/api/tavora/hardware/scan", "S......"},  // changed: was "......."
      {"POST", "/api/tavora/hardware/scan", "S......"},
      {"POST", "/api/tavora/hardware/print", "S...WWW"},
      {"POST", "/api/tavora/hardware/cash-drawer", "S...WWW"},
      {"POST", "/api/tavora/messaging/send", "S...WWW"},
      {"POST", "/api/tavora/sms/send", "S...WWW"},
      {"POST", "/api/tavora/customer-paystack/charge", "S...WWW"},
      {"GET", "/api/tavora/customer-paystack/verify", "S......"},
      {"POST", "/api/tavora/customer-paypal/create", "S...WWW"},
      {"GET", "/api/tavora/customer-paypal/verify", "S......"},
      {"GET", "/api/tavora/business-profile", "S......"},  // changed: was "......."
      {"POST", "/api/tavora/business-profile", "S.RRRRR"},
      {"GET", "/api/tavora/customers", "S......"},  // changed: was "......."
      {"POST", "/api/tavora/customers", "S...WWW"},
      {"DELETE", "/api/tavora/customers", "S.RRRR."},
      // Paths and methods that no route serves keep the answer of the path's text.
      {"GET", "/api/nothing", "......."},
      {"POST", "/api/nothing", "S...WWW"},
      {"PUT", "/api/sale", "S...WWW"},
      {"DELETE", "/api/nothing", "S.RRRR."},
      {"DELETE", "/api/settings", "S.RRRR."},
      {"OPTIONS", "/api/sale", "......."},
      {"GET", "/api/settings", "..RRRRR"},
      {"POST", "/api/state", "......."},
      {"GET", "/api/tavora/backup/status", "S......"},
      {"GET", "/api/tavora/backup/download", "S..E.EE"},
      {"POST", "/api/tavora/backup/run-now", "S.RRRRR"},
      {"POST", "/api/tavora/restart-update", "S.RRRRR"},  // changed: was "S...WWW"
      {"POST", "/api/tavora/backup/cloud/status", "S......"},
      {"GET", "/api/tavora/sync/export", "S..E.EE"},
      {"POST", "/api/tavora/error-report", "......."},
      {"GET", "/nothing", "......."},
      {"POST", "/", "......."},
  };
  // Requests the gate lets through reach their routes: printing must find no real printer.
  testing::TCupsClientEnvironment no_printers("127.0.0.1:" +
                                              std::to_string(testing::FreeLoopbackPort()));
  TRunningServer server;
  WriteStaffAccounts(server);
  std::vector<std::string> tokens;
  for (const char* caller : kCallers) tokens.push_back(*caller ? SignInAs(server, caller) : "");
  for (size_t i = 1; i < tokens.size(); ++i) ASSERT_FALSE(tokens[i].empty()) << kCallers[i];

  for (const TCase& c : cases) {
    std::string answers;
    for (const std::string& token : tokens) answers += AskGate(server, c.method, c.path, token);
    EXPECT_EQ(answers, c.answers) << c.method << " " << c.path;
  }
}

// Routes whose need is their own: added after the gate read its needs from the rows (the
// path-text rules never knew them), or raised since (ending the program for an update).
bool AddedWithItsOwnNeed(const std::string& path) {
  return path == "/api/export/sales.csv" || path == "/api/tavora/backup/cloud/restore" ||
         path == "/api/tavora/backup/cloud/delete" ||
         path == "/api/tavora/restart-update";  // ending the program needs the settings right
}

// Every row of both tables, for every caller: the row's declared need gives the answer that the
// path's text gives, except that a signed-out read of a record now asks for a session.
TEST(GateEquivalenceTest, DeclaredNeedsAgreeWithThePathTextForEveryRow) {
  TRunningServer server;
  WriteStaffAccounts(server);
  std::vector<std::string> tokens;
  for (const char* caller : kCallers) tokens.push_back(*caller ? SignInAs(server, caller) : "");
  std::vector<std::pair<std::string, std::string>> rows;
  for (const TSalonRoute& route : SalonRoutes()) rows.emplace_back(route.method, route.path);
  for (const TSuiteRoute& route : SuiteRoutes())
    for (const std::string& method : route.methods) rows.emplace_back(method, route.path);

  TTavoraManager& manager = server.Server().Manager();
  for (const auto& [method, path] : rows) {
    const std::optional<TAccessNeed> need = DeclaredNeed(method, path);
    ASSERT_TRUE(need) << method << " " << path;
    if (AddedWithItsOwnNeed(path)) continue;
    for (const std::string& token : tokens) {
      SCOPED_TRACE(method + " " + path + " token " + token);
      const std::string query = method == "GET" ? "_tvr_tok=" + token : "";
      const std::string body = method == "GET" ? "" : Json{{"_tvrToken", token}}.dump();
      TGateResult by_row = manager.CheckRequestAccess(method, path, query, body, need);
      TGateResult by_text = manager.CheckRequestAccess(method, path, query, body);
      if (token.empty() && method == "GET" && *need == TAccessNeed::Read) {
        EXPECT_FALSE(by_text.blocked);
        EXPECT_EQ(by_row.status, 401);
        continue;
      }
      EXPECT_EQ(by_row.blocked, by_text.blocked);
      EXPECT_EQ(by_row.status, by_text.status);
      EXPECT_EQ(by_row.body, by_text.body);
    }
  }
}

}  // namespace
}  // namespace tavora
