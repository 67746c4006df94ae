/*
 * Tests routing, the access gate and the open-url route through TSuiteFixture::Request. When the
 * suite does not take a path, Request returns an empty optional. Otherwise it returns a reply with
 * status, body and content type. The fixture also records each URL its opener was asked to open in
 * opened_urls, and desktop_answer sets whether that opener reports a successful start.
 */
#include <gtest/gtest.h>

#include "suite/open_url.h"
#include "suite/request_gate.h"
#include "suite/request_gate.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

constexpr const char* kNotAvailable =
    R"({"ok":false,"error":"Requested action is not available."})";

// Paths outside the /api/tavora/ prefix, and the bare /api/tavora itself, get no reply at all.
// Paths under the prefix that match no route get the fixed 404 JSON instead, including a known
// path reached with the wrong method or letter case.
TEST(SuiteDispatchTest, RoutingDeclinesSalonPathsAndRefusesUnknownSuitePaths) {
  TSuiteFixture suite;
  EXPECT_FALSE(suite.Request("POST", "/api/sale", "{}"));
  EXPECT_FALSE(suite.Request("GET", "/"));
  EXPECT_FALSE(suite.Request("GET", "/api/tavora"));
  struct {
    const char* method;
    const char* path;
  } unknown[] = {{"GET", "/api/tavora/nothing"},
                 {"GET", "/api/tavora/notify"},    // wrong method
                 {"OPTIONS", "/api/tavora/info"},  // passes the gate, matches no row
                 {"get", "/api/tavora/info"},      // methods compare exactly
                 {"GET", "/api/tavora/INFO"}};
  for (const auto& c : unknown) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    auto reply = suite.Request(c.method, c.path);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    EXPECT_EQ(reply->body, kNotAvailable);
    EXPECT_EQ(reply->content_type, "application/json; charset=utf-8");
  }
}

// With staff access switched off in data/tavora_rbac.json, CheckAccess returns false for each of
// the six needs. The test reads false as "no refusal", with method POST and an empty last
// argument.
TEST(SuiteDispatchTest, GateLetsEverythingThroughWhileStaffAccessIsOff) {
  TSuiteFixture suite;
  suite.Folder().WriteFile("data/tavora_rbac.json", R"({"enabled":false})");
  for (TAccessNeed need : {TAccessNeed::Read, TAccessNeed::Create, TAccessNeed::Delete,
                           TAccessNeed::Export, TAccessNeed::Settings, TAccessNeed::Users})
    EXPECT_FALSE(CheckAccess(suite.Manager().Access(), need, "POST", "")) << AccessNeedName(need);
}

// Leading and trailing spaces are trimmed and the scheme is matched without regard to case. Any
// other scheme is refused, as is a URL holding a double quote, apostrophe, $(...), backtick or
// tab, a url that is not a string, or an empty body. An empty body gets 422 here, not the 400 of
// invalid JSON.
TEST(SuiteDispatchTest, OpenUrlAcceptsOnlyPlainWebAddresses) {
  struct {
    const char* body;
    bool accepted;
  } cases[] = {
      {R"({"url":" https://tavora.example/help?a=1&b=2 "})", true},
      {R"({"url":"HTTP://Example.com"})", true},
      {R"({"url":"ftp://example.com"})", false},
      {R"({"url":"file:///etc/passwd"})", false},
      {R"j({"url":"javascript:alert(1)"})j", false},
      {R"({"url":"https://example.com/\"x"})", false},
      {R"({"url":"https://example.com/it's"})", false},
      {R"j({"url":"https://example.com/$(id)"})j", false},
      {R"({"url":"https://example.com/`id`"})", false},
      {R"({"url":"https://example.com/a\tb"})", false},
      {R"({"url":42})", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // A fresh fixture for each case, so opened_urls holds only this request's URL.
    TSuiteFixture suite;
    auto reply = suite.Request("POST", "/api/tavora/open-url", c.body);
    ASSERT_TRUE(reply);
    if (c.accepted) {
      EXPECT_EQ(reply->status, 200);
      EXPECT_EQ(reply->body, R"({"ok":true,"opened":true})");
      ASSERT_EQ(suite.opened_urls.size(), 1u);
      EXPECT_EQ(suite.opened_urls[0].find(' '), std::string::npos);  // trimmed
    } else {
      EXPECT_EQ(reply->status, 422);
      EXPECT_EQ(reply->body,
                R"({"ok":false,"opened":false,"error":"Invalid or unsupported browser URL."})");
      EXPECT_TRUE(suite.opened_urls.empty());
    }
  }
}

// One answer for every body that is not the JSON object a row takes, before any handler runs.
TEST(SuiteDispatchTest, ABodyThatIsNotAJsonObjectIsRefusedBeforeTheHandler) {
  TSuiteFixture suite;
  for (const char* body : {"not json", "[1,2]", "\"text\"", "42", "{\"url\":"}) {
    SCOPED_TRACE(body);
    auto reply = suite.Request("POST", "/api/tavora/open-url", body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    EXPECT_EQ(reply->body, R"({"ok":false,"error":"The request body is not valid JSON."})");
  }
  EXPECT_TRUE(suite.opened_urls.empty());
  // 600 nested arrays get their own nesting error rather than the invalid-JSON one, so the depth
  // limit is reached before 600 levels.
  auto deep =
      suite.Request("POST", "/api/tavora/open-url", std::string(600, '[') + std::string(600, ']'));
  EXPECT_EQ(deep->status, 400);
  EXPECT_EQ(deep->body, R"({"ok":false,"error":"The request is nested too deeply."})");
}

// The URL passes validation and only the launch fails, so the route still answers 200 with ok true
// and reports opened as false.
TEST(SuiteDispatchTest, OpenUrlReportsAnOpenerThatCouldNotStart) {
  TSuiteFixture suite;
  suite.desktop_answer = false;
  auto reply = suite.Request("POST", "/api/tavora/open-url", R"({"url":"https://a.example"})");
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, R"({"ok":true,"opened":false})");
}

}  // namespace
}  // namespace tavora
