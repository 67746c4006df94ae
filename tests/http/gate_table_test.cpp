// The staff-access gate's answer for every row of the route table, for every preset role, through
// the real server: rows x roles. A row added to the table must be added here too. The first rows
// were taken from the gate as it once decided by the path's text; those marked "changed" differ
// from it on purpose: with staff access on, reading records needs a signed-in session.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/request_pipeline.h"
#include "suite/access/rbac_config.h"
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

// '.' the gate lets the request through; 'N' 404, no row serves the request; 'S' 401 sign-in
// required; 'R' 403 restricted by the administrator; 'E' 403 no export permission; 'W' 403
// read-only account; 'F' 403 the role may not refund.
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
  if (body == R"({"ok":false,"rbacDenied":true,"error":"Your role may not refund sales."})")
    return status == 403 ? 'F' : '?';
  if (body == R"({"ok":false,"error":"Route not found."})" ||
      body == R"({"ok":false,"error":"Requested action is not available."})")
    return status == 404 ? 'N' : '?';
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
    if (!token.empty()) req.set_header("X-Tavora-Token", token);
  }
  auto res = server.Client().send(req);
  return res ? GateLetter(res->status, res->body) : '!';
}

struct TGateRow {
  const char* method;
  const char* path;
  const char* answers;  // one letter per caller of kCallers
};

// Every row of the route table.
const TGateRow kRows[] = {
    // Salon rows.
    {"GET", "/api/state", "S......"},  // changed: was "......."
    {"POST", "/api/settings", "S.RRRRR"},
    {"POST", "/api/preset", "S.RRRRR"},
    {"POST", "/api/stylist", "S...WWW"},
    {"POST", "/api/service", "S...WWW"},
    {"POST", "/api/product", "S...WWW"},
    {"POST", "/api/booking", "S...WWW"},
    {"POST", "/api/retire", "S...WWW"},
    {"GET", "/api/client", "S......"},
    {"GET", "/api/client-search", "S......"},
    {"POST", "/api/client-note", "S...WWW"},
    {"POST", "/api/booking-status", "S...WWW"},
    {"POST", "/api/booking-move", "S...WWW"},
    {"POST", "/api/walk-in", "S...WWW"},
    {"GET", "/api/queue", "S......"},
    {"POST", "/api/queue-next", "S...WWW"},
    {"POST", "/api/sale", "S...WWW"},
    {"POST", "/api/commission-payout", "S...WWW"},
    {"POST", "/api/refund", "S..FFFF"},
    {"GET", "/api/receipt-view", "S......"},    // changed: was "......."
    {"GET", "/api/payout-view", "S......"},     // changed: was "......."
    {"GET", "/api/report-preview", "S......"},  // changed: was "......."
    {"POST", "/api/export-reports", "S..E.EE"},
    {"GET", "/api/figures/daily", "S......"},
    {"GET", "/api/export/sales.csv", "S..E.EE"},
    // Suite rows.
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
    {"GET", "/api/tavora/backup/status", "S......"},
    {"GET", "/api/tavora/backup/download", "S..E.EE"},
    {"POST", "/api/tavora/backup/run-now", "S.RRRRR"},
    {"POST", "/api/tavora/restart-update", "S.RRRRR"},  // changed: was "S...WWW"
    {"POST", "/api/tavora/backup/cloud/status", "S......"},
    {"GET", "/api/tavora/sync/export", "S..E.EE"},
    {"POST", "/api/tavora/error-report", "......."},
    // Rows added since the gate read its needs from the rows.
    {"POST", "/api/tavora/sync/cloud-now", "S...WWW"},
    {"POST", "/api/tavora/sync/import", "S...WWW"},
    {"POST", "/api/tavora/backup/config", "S.RRRRR"},
    {"POST", "/api/tavora/backup/restore", "S.RRRRR"},
    {"POST", "/api/tavora/backup/pick-folder", "S...WWW"},
    {"POST", "/api/tavora/backup/cloud/restore", "S.RRRRR"},
    {"POST", "/api/tavora/backup/cloud/delete", "S.RRRRR"},
    {"POST", "/api/tavora/support-ticket", "S...WWW"},
    {"POST", "/api/tavora/provider-request", "S...WWW"},
    {"POST", "/api/tavora/check-update", "S......"},
    {"GET", "/api/tavora/setup-checklist", "S......"},
};

// Requests that no row serves: 404 for everyone, before and after signing in.
const TGateRow kNoRow[] = {
    {"GET", "/api/nothing", "NNNNNNN"},
    {"POST", "/api/nothing", "NNNNNNN"},
    {"PUT", "/api/sale", "NNNNNNN"},
    {"DELETE", "/api/settings", "NNNNNNN"},
    {"OPTIONS", "/api/sale", "NNNNNNN"},
    {"GET", "/api/settings", "NNNNNNN"},
    {"POST", "/api/state", "NNNNNNN"},
    {"GET", "/api/tavora/nothing", "NNNNNNN"},
    {"POST", "/", "NNNNNNN"},
};

std::string AnswersFor(TRunningServer& server, const std::vector<std::string>& tokens,
                       const std::string& method, const std::string& path) {
  std::string answers;
  for (const std::string& token : tokens) answers += AskGate(server, method, path, token);
  return answers;
}

TEST(GateTableTest, EveryRowGetsItsAnswerForEveryRole) {
  // Requests the gate lets through reach their rows: printing must find no real printer.
  testing::TCupsClientEnvironment no_printers("127.0.0.1:" +
                                              std::to_string(testing::FreeLoopbackPort()));
  TRunningServer server;
  WriteStaffAccounts(server);
  std::vector<std::string> tokens;
  for (const char* caller : kCallers) tokens.push_back(*caller ? SignInAs(server, caller) : "");
  for (size_t i = 1; i < tokens.size(); ++i) ASSERT_FALSE(tokens[i].empty()) << kCallers[i];

  std::map<std::pair<std::string, std::string>, std::string> expected;
  for (const TGateRow& row : kRows) expected[{row.method, row.path}] = row.answers;
  for (const TRoute& route : server.Server().Routes().Rows()) {
    auto found = expected.find({route.method, route.path});
    const std::string answers = AnswersFor(server, tokens, route.method, route.path);
    if (found == expected.end()) {
      ADD_FAILURE() << "no gate table entry for {\"" << route.method << "\", \"" << route.path
                    << "\", \"" << answers << "\"}";
      continue;
    }
    EXPECT_EQ(answers, found->second) << route.method << " " << route.path;
    expected.erase(found);
  }
  for (const auto& [row, answers] : expected)
    ADD_FAILURE() << "the gate table names a row the route table lacks: " << row.first << " "
                  << row.second;
  for (const TGateRow& row : kNoRow)
    EXPECT_EQ(AnswersFor(server, tokens, row.method, row.path), row.answers)
        << row.method << " " << row.path;
}

}  // namespace
}  // namespace tavora
