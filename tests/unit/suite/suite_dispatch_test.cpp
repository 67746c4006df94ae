#include <gtest/gtest.h>

#include "suite/open_url.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

constexpr const char* kNotAvailable = R"({"ok":false,"error":"Requested action is not available."})";

TEST(SuiteDispatchTest, ShellFilesAndIconWithoutUiFiles) {
  TSuiteFixture suite;
  struct {
    const char* path;
    int status;
    const char* content_type;
    const char* body_start;
  } cases[] = {
      {"/favicon.ico", 404, "text/plain", ""},
      {"/app-icon.png", 200, "image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\""},
      {"/tavora-mobile-first.css", 200, "text/css; charset=utf-8",
       "/* tavora-mobile-first.css not found */"},
      {"/tavora-shell.js", 200, "application/javascript; charset=utf-8",
       "/* tavora-shell not found */"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto reply = suite.Request("GET", c.path);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->content_type, c.content_type);
    EXPECT_EQ(reply->body.rfind(c.body_start, 0), 0u) << reply->body;
  }
  auto icon = suite.Request("GET", "/app-icon.png");
  EXPECT_NE(icon->body.find(">T</text>"), std::string::npos);
  // Shell paths are GET only; other methods fall through to the salon server.
  EXPECT_FALSE(suite.Request("POST", "/favicon.ico"));
}

TEST(SuiteDispatchTest, ShellFilesFromUiThenFromCommonBesideTheProgram) {
  testing::TTempAppFolder root;
  testing::TScopedEnv config_home("XDG_CONFIG_HOME", root.Path() + "cfg");
  root.WriteFile("app/ui/app-icon.png", std::string("\x89PNG\0\x01", 6));
  root.WriteFile("app/ui/tavora-mobile-first.css", "body{}");
  root.WriteFile("common/tavora-mobile-first.css", "from common");
  root.WriteFile("common/tavora-shell.js", "shell();");
  TTavoraManager manager("tavora-salon-spa", "Salon", root.Path() + "app", 1);
  auto get = [&manager](const char* path) {
    TApiRequest request;
    request.method = "GET";
    request.path = path;
    return *manager.HandleRequest(request);
  };
  EXPECT_EQ(get("/favicon.ico").content_type, "image/png");
  EXPECT_EQ(get("/app-icon.png").body, std::string("\x89PNG\0\x01", 6));
  EXPECT_EQ(get("/tavora-mobile-first.css").body, "body{}");
  EXPECT_EQ(get("/tavora-shell.js").body, "shell();");
}

TEST(SuiteDispatchTest, RoutingDeclinesSalonPathsAndRefusesUnknownSuitePaths) {
  TSuiteFixture suite;
  EXPECT_FALSE(suite.Request("POST", "/api/sale", "{}"));
  EXPECT_FALSE(suite.Request("GET", "/"));
  EXPECT_FALSE(suite.Request("GET", "/api/tavora"));
  struct {
    const char* method;
    const char* path;
  } unknown[] = {{"GET", "/api/tavora/nothing"},
                 {"GET", "/api/tavora/notify"},      // wrong method
                 {"OPTIONS", "/api/tavora/info"},    // passes the gate, matches no row
                 {"get", "/api/tavora/info"},        // methods compare exactly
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

TEST(SuiteDispatchTest, GateLetsEverythingThroughWhileStaffAccessIsOff) {
  TSuiteFixture suite;
  suite.Folder().WriteFile("data/tavora_rbac.json", R"({"enabled":false})");
  for (const char* method : {"GET", "POST", "DELETE", "OPTIONS"})
    for (const char* path : {"/api/export-reports", "/api/tavora/customers", "/api/sale"})
      EXPECT_FALSE(suite.Manager().CheckRequestAccess(method, path, "", "").blocked)
          << method << " " << path;
}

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
      {"not json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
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

TEST(SuiteDispatchTest, OpenUrlReportsAnOpenerThatCouldNotStart) {
  TSuiteFixture suite;
  suite.desktop_answer = false;
  auto reply = suite.Request("POST", "/api/tavora/open-url", R"({"url":"https://a.example"})");
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, R"({"ok":true,"opened":false})");
}

}  // namespace
}  // namespace tavora
