// The route table through the real server: each request is looked up once and its body parsed
// once, whether the staff-access gate lets it through or not, and a body that is not JSON gets
// one answer on every row.
#include "http/route_table.h"

#include <gtest/gtest.h>

#include <string>

#include "app/salon_server.h"
#include "support/json_post.h"
#include "support/staff_accounts.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TRunningServer;

TEST(RouteTableServerTest, EachRequestIsLookedUpOnceAndItsBodyParsedOnce) {
  TRunningServer server;
  testing::WriteStaffAccounts(server);
  const std::string token = testing::SignInAs(server, "usr-cashier");
  ASSERT_FALSE(token.empty());
  const std::string signed_in = Json{{"_tvrToken", token}}.dump();
  struct {
    const char* method;
    std::string path;
    std::string body;
    int status;
    int parses;
  } cases[] = {
      {"POST", "/api/sale", signed_in, 400, 1},              // through the gate, refused by the row
      {"POST", "/api/settings", signed_in, 403, 1},          // stopped by the gate
      {"POST", "/api/tavora/customers", "{}", 401, 1},       // no session
      {"POST", "/api/tavora/open-url", "not json", 401, 1},  // the gate answers before the body
      {"GET", "/api/state?_tvr_tok=" + token, "", 200, 0},   // a read has no body to parse
      {"GET", "/api/tavora/nothing", "", 404, 0},            // no row
  };
  const TRouteIndex& routes = server.Server().Routes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + (" " + c.path));
    const uint64_t lookups = routes.Lookups(), parses = RouteBodyParses();
    httplib::Request request;
    request.method = c.method;
    request.path = c.path;
    request.body = c.body;
    auto answer = server.Client().send(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
    EXPECT_EQ(routes.Lookups() - lookups, 1u);
    EXPECT_EQ(RouteBodyParses() - parses, static_cast<uint64_t>(c.parses));
  }
}

// Text that is not JSON gets one answer on every row. A suite row refuses JSON that is not an
// object the same way (it once read it as an empty object and ran); a salon record row answers
// it, and an empty body, with its own text.
TEST(RouteTableServerTest, ABodyThatIsNotJsonGetsOneAnswerOnEveryRow) {
  TRunningServer server;
  struct {
    const char* path;
    const char* body;
    const char* error;
  } cases[] = {
      {"/api/sale", "{\"a\":", "The request body is not valid JSON."},
      {"/api/settings", "nonsense", "The request body is not valid JSON."},
      {"/api/export-reports", "{oops", "The request body is not valid JSON."},
      {"/api/tavora/customers", "nonsense", "The request body is not valid JSON."},
      {"/api/tavora/integrations", "{\"a\":", "The request body is not valid JSON."},
      {"/api/tavora/messaging/send", "not json", "The request body is not valid JSON."},
      {"/api/tavora/messaging/send", "[]", "The request body is not valid JSON."},
      {"/api/tavora/customers", "42", "The request body is not valid JSON."},
      {"/api/sale", "[]", "Invalid checkout details."},
      {"/api/sale", "", "Invalid checkout details."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body);
    testing::TPostAnswer answer = testing::PostJson(server, c.path, c.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, Json({{"ok", false}, {"error", c.error}}).dump());
  }
  EXPECT_EQ(server.Store().QueryInt("SELECT COUNT(*) FROM sales;"), 0);
}

}  // namespace
}  // namespace tavora
