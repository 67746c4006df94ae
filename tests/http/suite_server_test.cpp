// The suite dispatcher and the cross-site guard in front of the real server.
#include <gtest/gtest.h>

#include "suite/tavora_manager.h"
#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TRunningServer;

// The icon answer is SVG under a .png path and must still carry the server's no-cache header, so
// suite routes get the same common headers as the rest of the server.
TEST(SuiteServerTest, SuiteAnswersCarryTheServerHeaders) {
  TRunningServer server;
  auto res = server.Client().Get("/app-icon.png");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/svg+xml");
  EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache");

  res = server.Client().Get("/api/tavora/sync/ping");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The ping body must name the port the server actually bound to, written as a JSON member, not a
  // fixed default.
  EXPECT_NE(res->body.find("\"port\":" + std::to_string(server.Port())), std::string::npos);
}

// Each case sends exactly one hostile header. Every one must get 403 and the same fixed body
// before any route runs, including routes that would change data or open a link. An Origin of
// "null" and a Host naming a foreign machine are refused as well.
TEST(SuiteServerTest, HostileOriginOrHostIsRefusedBeforeAnyRoute) {
  TRunningServer server;
  struct {
    const char* method;
    const char* path;
    const char* header;
    const char* value;
  } cases[] = {{"POST", "/api/sale", "Origin", "http://evil.example"},
               {"POST", "/api/tavora/open-url", "Origin", "http://evil.example"},
               {"GET", "/api/tavora/info", "Host", "rebind.evil.example:19022"},
               {"GET", "/", "Origin", "null"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    // The same body goes with every case, so a route such as open-url would have something to act
    // on if the guard ever let it through.
    req.body = R"({"url":"https://tavora.example"})";
    req.set_header(c.header, c.value);
    auto res = server.Client().send(req);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(res->body, R"({"ok":false,"error":"Cross-site request refused."})");
  }
}

TEST(SuiteServerTest, SameOriginPagePasses) {
  TRunningServer server;
  // An Origin naming the server's own loopback address and its bound port is accepted, so the
  // guard compares against the real port.
  std::string origin = "http://127.0.0.1:" + std::to_string(server.Port());
  auto res = server.Client().Get("/api/tavora/sync/ping", {{"Origin", origin}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST(SuiteServerTest, PostedBodyReachesTheRouteAndSecretsStayOutOfAnswers) {
  testing::TTempAppFolder key_home;
  // Pointing the config home into a temporary folder keeps anything the server stores there out of
  // the user's real configuration.
  testing::TScopedEnv config_home("XDG_CONFIG_HOME", key_home.Path());
  TRunningServer server;
  auto saved = server.Client().Post("/api/tavora/integrations",
                                    R"({"defaultPrinter":"EPSON TM-T20","mspaceApiKey":"MS-KEY-SECRET-42"})",
                                    "application/json");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  auto info = server.Client().Get("/api/tavora/info");
  ASSERT_TRUE(info);
  EXPECT_NE(info->body.find(R"("defaultPrinter":"EPSON TM-T20")"), std::string::npos);
  EXPECT_NE(info->body.find(R"("mspaceApiKeyConfigured":true)"), std::string::npos);
  // The info answer may only say that a key is configured; no part of the key text may appear in
  // it.
  EXPECT_EQ(info->body.find("SECRET-42"), std::string::npos);
}

TEST(SuiteServerTest, StoreThatCannotBeWrittenAnswers500) {
  TRunningServer server;
  // Writing the store first makes sure the data folder exists before the file is swapped for a
  // directory.
  server.Folder().WriteFile("data/tavora_notifications.json", "[]");
  // A folder where the temporary file would be renamed to makes the save fail.
  std::filesystem::remove(server.Folder().Path() + "data/tavora_notifications.json");
  // The child directory keeps the directory non-empty, so renaming the temporary file over that
  // path cannot succeed.
  std::filesystem::create_directories(server.Folder().Path() +
                                      "data/tavora_notifications.json/blocked");
  auto res = server.Client().Post("/api/tavora/notify", R"({"body":"x"})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  // rfind at position 0 checks only the prefix, because the message can go on with the underlying
  // error text.
  EXPECT_EQ(res->body.rfind(R"({"ok":false,"error":"Could not save tavora_notifications.json)", 0),
            0u)
      << res->body;
}

}  // namespace
}  // namespace tavora
