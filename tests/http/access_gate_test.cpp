// Staff access enforcement in front of the real server: who may do what once access is on.
#include <gtest/gtest.h>

#include <map>

#include "suite/access/rbac_config.h"
#include "support/staff_accounts.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::SignInAs;
using testing::TRunningServer;
using testing::WriteStaffAccounts;

// These are the exact bodies the gate sends; a refused case must match one byte for byte, so any
// change in wording or key order fails here.
constexpr const char* kSignIn =
    R"({"ok":false,"rbacRequired":true,"error":"Please sign in with your staff account to perform this action."})";
constexpr const char* kRestricted =
    R"({"ok":false,"rbacDenied":true,"error":"This action is restricted by your administrator."})";
constexpr const char* kNoExport =
    R"({"ok":false,"rbacDenied":true,"error":"Your account does not have permission to export or download data."})";
constexpr const char* kReadOnly =
    R"({"ok":false,"rbacDenied":true,"error":"Your account has read-only access and cannot create or modify records."})";
// Null marks a case the gate lets through, where only the absence of any rbac key is checked.
constexpr const char* kPasses = nullptr;

TEST(AccessGateTest, EveryApiRequestIsDecidedBySessionAndRole) {
  TRunningServer server;
  WriteStaffAccounts(server);
  // The empty user maps to an empty token, so the no-session cases look up a token like the others
  // and send none.
  std::map<std::string, std::string> tokens{{"", ""}};
  // Each named account must sign in with a non-empty token before any case runs; the assignment
  // inside the assert stores it.
  for (const char* user :
       {"usr-admin", "usr-manager", "usr-cashier", "usr-accountant", "usr-viewer", "usr-custom"})
    ASSERT_FALSE((tokens[user] = SignInAs(server, user)).empty()) << user;

  struct {
    const char* method;
    const char* path;
    const char* user;     // "" = no session
    const char* refusal;  // the gate's answer, or kPasses
    // Read only when refusal is set; passing rows carry 0.
    int refused_status;
  } cases[] = {
      // Without a session: reading records, writing, backups and exports ask for sign-in; a
      // request that no row serves finds none (404), signed in or not.
      {"GET", "/api/state", "", kSignIn, 401},
      {"GET", "/api/report-preview", "", kSignIn, 401},
      {"GET", "/api/nothing", "", kPasses, 0},
      {"GET", "/api/tavora/customers", "", kSignIn, 401},  // a row serves it: customers' phones
      {"GET", "/api/tavora/backup/status", "", kSignIn, 401},
      {"GET", "/api/tavora/sync/export", "", kSignIn, 401},
      {"POST", "/api/sale", "", kSignIn, 401},
      {"POST", "/api/tavora/notify", "", kSignIn, 401},
      {"DELETE", "/api/tavora/customers", "", kSignIn, 401},
      {"OPTIONS", "/api/sale", "", kPasses, 0},
      {"OPTIONS", "/api/tavora/backup/run-now", "", kPasses, 0},
      // Exempt paths.
      {"POST", "/api/tavora/error-report", "", kPasses, 0},
      {"GET", "/api/tavora/info", "", kPasses, 0},
      {"POST", "/api/tavora/rbac/audit", "", kPasses, 0},
      // Viewer: reads, prints and checks only.
      {"POST", "/api/sale", "usr-viewer", kReadOnly, 403},
      {"POST", "/api/booking-status", "usr-viewer", kReadOnly, 403},
      {"POST", "/api/tavora/customers", "usr-viewer", kReadOnly, 403},
      {"POST", "/api/export-reports", "usr-viewer", kNoExport, 403},
      {"GET", "/api/tavora/backup/download", "usr-viewer", kNoExport, 403},
      {"GET", "/api/tavora/sync/export", "usr-viewer", kNoExport, 403},
      {"DELETE", "/api/tavora/customers", "usr-viewer", kRestricted, 403},
      {"POST", "/api/settings", "usr-viewer", kRestricted, 403},
      {"POST", "/api/tavora/business-profile", "usr-viewer", kRestricted, 403},
      {"GET", "/api/tavora/business-profile", "usr-viewer", kPasses, 0},
      {"GET", "/api/tavora/backup/status", "usr-viewer", kPasses, 0},
      {"POST", "/api/tavora/backup/cloud/status", "usr-viewer", kPasses, 0},
      {"POST", "/api/tavora/hardware/scan", "usr-viewer", kPasses, 0},
      {"POST", "/api/tavora/notify", "usr-viewer", kPasses, 0},
      {"POST", "/api/tavora/open-url", "usr-viewer", kPasses, 0},
      // Cashier: creates, no exports, no deletes.
      {"POST", "/api/sale", "usr-cashier", kPasses, 0},
      {"POST", "/api/booking-status", "usr-cashier", kPasses, 0},
      {"POST", "/api/export-reports", "usr-cashier", kNoExport, 403},
      {"DELETE", "/api/tavora/customers", "usr-cashier", kRestricted, 403},
      // Accountant: exports, no changes.
      {"POST", "/api/export-reports", "usr-accountant", kPasses, 0},
      {"GET", "/api/tavora/sync/export", "usr-accountant", kPasses, 0},
      {"POST", "/api/sale", "usr-accountant", kReadOnly, 403},
      // Manager: records, not settings nor deletes.
      {"POST", "/api/stylist", "usr-manager", kPasses, 0},
      {"POST", "/api/settings", "usr-manager", kRestricted, 403},
      {"POST", "/api/preset", "usr-manager", kRestricted, 403},
      {"POST", "/api/tavora/integrations", "usr-manager", kRestricted, 403},
      {"POST", "/api/tavora/backup/run-now", "usr-manager", kRestricted, 403},
      {"DELETE", "/api/tavora/customers", "usr-manager", kRestricted, 403},
      // Administrator: everything.
      {"DELETE", "/api/tavora/customers", "usr-admin", kPasses, 0},
      {"POST", "/api/tavora/backup/config", "usr-admin", kPasses, 0},
      {"GET", "/api/tavora/backup/download", "usr-admin", kPasses, 0},
      {"POST", "/api/sale", "usr-admin", kPasses, 0},
      // Own permissions replace the role's: deleting yes, selling no.
      {"DELETE", "/api/tavora/customers", "usr-custom", kPasses, 0},
      {"POST", "/api/sale", "usr-custom", kReadOnly, 403},
  };
  for (const auto& c : cases) {
    // Labels any failure with method, path and user, since one test covers every row.
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " as " + c.user);
    // at throws for a user not signed in above, so a row naming an unknown account fails the test
    // rather than running with no token.
    const std::string& token = tokens.at(c.user);
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    // Reads and deletes carry the token in the query, writes in the body, as the front end does.
    if (req.method == "GET" || req.method == "DELETE") {
      // For "usr-cashier" a DELETE becomes "/api/tavora/customers?id=1&_tvr_tok=<token>"; with no
      // session the path stays bare.
      if (!token.empty()) req.path += "?id=1&_tvr_tok=" + token;
    } else {
      // OPTIONS also takes this branch, so every request that is neither GET nor DELETE carries a
      // JSON body, "{}" when there is no session.
      req.body = token.empty() ? "{}" : Json{{"_tvrToken", token}}.dump();
      req.set_header("Content-Type", "application/json");
    }
    auto res = server.Client().send(req);
    ASSERT_TRUE(res);
    if (c.refusal) {
      EXPECT_EQ(res->status, c.refused_status);
      EXPECT_EQ(res->body, c.refusal);
    } else {
      // A passing case may still be refused by its route, such as 404 for /api/nothing; the check
      // is only that no rbac key appears, so any route answer counts as passing the gate.
      EXPECT_EQ(res->body.find("\"rbac"), std::string::npos) << res->status << " " << res->body;
    }
  }
}

TEST(AccessGateTest, TokenComesFromTheQueryFirstThenFromTheBody) {
  TRunningServer server;
  WriteStaffAccounts(server);
  // Viewer and cashier differ on POST /api/sale (403 versus passing), which shows whose token the
  // gate took.
  const std::string viewer = SignInAs(server, "usr-viewer");
  const std::string cashier = SignInAs(server, "usr-cashier");
  ASSERT_FALSE(viewer.empty() || cashier.empty());
  auto post = [&](const std::string& path, const std::string& body) {
    auto res = server.Client().Post(path, body, "application/json");
    return res ? res->status : 0;
  };
  // The viewer's query token wins over the cashier's body token: read-only refusal 403, not a
  // sale.
  EXPECT_EQ(post("/api/sale?_tvr_tok=" + viewer, Json{{"_tvrToken", cashier}}.dump()), 403);
  // An empty query value falls back to the body, and the padded cashier token there gets past the
  // gate: 400 is none of the gate's answers, so the request reached the route.
  EXPECT_EQ(post("/api/sale?_tvr_tok=", Json{{"_tvrToken", " " + cashier + " "}}.dump()), 400);
  // A query value of one space is non-empty, so it is used instead of the body token; it matches
  // no session, hence 401.
  EXPECT_EQ(post("/api/sale?_tvr_tok=%20", Json{{"_tvrToken", cashier}}.dump()), 401);  // as sent
  // A body that fails to parse yields no token: 401 even though the cashier's token is in its
  // text.
  EXPECT_EQ(post("/api/sale", "{\"_tvrToken\":\"" + cashier + "\""), 401);              // not JSON
  // Only a top-level object is searched: the same token inside an array, or given as a number
  // below, is not accepted.
  EXPECT_EQ(post("/api/sale", Json::array({{{"_tvrToken", cashier}}}).dump()), 401);
  EXPECT_EQ(post("/api/sale", Json{{"_tvrToken", 42}}.dump()), 401);

  // After signing out the token no longer counts.
  server.Client().Post("/api/tavora/rbac/logout", Json{{"token", cashier}}.dump(),
                       "application/json");
  // The logout reply is not checked; this line alone shows that the session ended.
  EXPECT_EQ(post("/api/sale", Json{{"_tvrToken", cashier}}.dump()), 401);
}

}  // namespace
}  // namespace tavora
