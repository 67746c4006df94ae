/*
 * Tests the info route and the sync ping, both built from the manager's identity. A fresh suite
 * gives every member in a fixed order with defaults; deployment settings, stored integrations,
 * notifications, update status and stored hardware show through once changed; and with access
 * control enabled, callers without a valid session see only the identity members. TAVORA_API_BASE
 * is unset in the info tests so productPageURL comes from the default or from the deployment file.
 */
#include "suite/info.h"

#include <gtest/gtest.h>

#include "suite/access/rbac_config.h"
#include "suite/access/sessions.h"
#include "suite/tavora_manager.h"
#include "support/suite_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

// Collects keys in the object's iteration order, so comparing the lists checks member order as
// well as names.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(InfoTest, FreshInstallationShowsDefaults) {
  TSuiteFixture suite;
  // Unsetting the variable for this test's scope keeps the outer environment from changing
  // productPageURL.
  testing::TScopedEnv api_base("TAVORA_API_BASE", std::nullopt);
  auto reply = suite.Request("GET", "/api/tavora/info");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  Json info = Json::parse(reply->body);
  EXPECT_EQ(Keys(info),
            (std::vector<std::string>{"ok", "appSlug", "appName", "version", "platform",
                                      "machineId", "lanPhoneURL", "productPageURL", "about",
                                      "update", "integrations", "businessProfile",
                                      "notifications", "hardware", "smsLogs", "tickets"}));
  TTavoraManager& m = suite.Manager();
  EXPECT_EQ(info["appSlug"], "tavora-salon-spa");
  EXPECT_EQ(info["version"], "1.2.0");
  EXPECT_EQ(info["platform"], "linux64");
  EXPECT_EQ(info["machineId"], m.MachineId());
  EXPECT_EQ(info["lanPhoneURL"], "http://" + m.LanAddress() + ":19022/");
  EXPECT_EQ(info["productPageURL"], "https://api.tavora.example/apps/tavora-salon-spa");
  EXPECT_EQ(Keys(info["about"]),
            (std::vector<std::string>{"company", "headquarters", "website", "aboutUrl", "email",
                                      "supportEmail", "enterpriseEmail", "phone", "whatsapp",
                                      "whatsappUrl"}));
  // A fresh install reports itself up to date: current and latest versions equal, no release notes
  // and no checks done.
  EXPECT_EQ(info["update"], Json({{"status", "up_to_date"},
                                  {"currentVersion", "1.2.0"},
                                  {"latestVersion", "1.2.0"},
                                  {"releaseNotes", ""},
                                  {"readyToRestart", false},
                                  {"checksDone", 0}}));
  EXPECT_EQ(info["integrations"]["paystackSecretConfigured"], false);
  EXPECT_EQ(info["integrations"]["paystackSecretMask"], "");
  EXPECT_EQ(info["businessProfile"], Json::object());
  EXPECT_EQ(info["hardware"], Json::parse(R"({"printers":[],"modems":[]})"));
  for (const char* list : {"notifications", "smsLogs", "tickets"})
    EXPECT_EQ(info[list], Json::array()) << list;
}

TEST(InfoTest, ReflectsDeploymentStoresAndManagerState) {
  TSuiteFixture suite;
  // The deployment file is read at start-up, so the suite restarts to pick it up.
  suite.Folder().WriteFile("deployment.json",
                           R"({"vendorApiBase":"http://127.0.0.1:9/","about":{"company":"Acme"}})");
  suite.Restart();
  // The key is stored, but only a mask leaves the route: the first five and last four characters,
  // "sk_li...ET99"; the whole body is searched, so the middle appears nowhere.
  suite.Request("POST", "/api/tavora/integrations", R"({"paystackSecretKey":"sk_live_TOPSECRET99"})");
  suite.Request("POST", "/api/tavora/notify", R"({"body":"Backup saved"})");
  suite.Manager().Updates().SetStatus("ready_to_restart");
  // Stored hardware that is not valid JSON drops the hardware member instead of failing the route.
  suite.Manager().Hardware().Store("not json");
  testing::TScopedEnv api_base("TAVORA_API_BASE", std::nullopt);
  std::string body = suite.Request("GET", "/api/tavora/info")->body;
  EXPECT_EQ(body.find("TOPSECRET"), std::string::npos);
  Json info = Json::parse(body);
  EXPECT_EQ(info["productPageURL"], "http://127.0.0.1:9/apps/tavora-salon-spa");
  EXPECT_EQ(info["about"]["company"], "Acme");
  EXPECT_EQ(info["update"]["readyToRestart"], true);
  EXPECT_FALSE(info.contains("hardware"));
  EXPECT_EQ(info["integrations"]["paystackSecretMask"], "sk_li...ET99");
  EXPECT_EQ(info["notifications"][0]["body"], "Backup saved");
}

TEST(InfoTest, PingIsValidJsonForAnyName) {
  testing::TTempAppFolder folder;
  // A quote and a backslash in the name must be escaped for the ping to parse, and port 19025, not
  // 19022, must show in port and lanPhoneURL.
  TTavoraManager manager("tavora-salon-spa", "Mama \"Njeri\" Salon\\Spa", folder.Path(), 19025);
  Json ping = Json::parse(SyncPing(manager.Identity(), manager.Port()));
  // The ping carries no platform member, unlike the identity part of info.
  EXPECT_EQ(Keys(ping), (std::vector<std::string>{"ok", "appSlug", "appName", "version",
                                                  "machineId", "port", "lanPhoneURL"}));
  EXPECT_EQ(ping["appName"], "Mama \"Njeri\" Salon\\Spa");
  EXPECT_EQ(ping["port"], 19025);
  EXPECT_EQ(ping["lanPhoneURL"], "http://" + manager.LanAddress() + ":19025/");
}

TEST(InfoTest, WithAccessOnAnonymousCallersSeeOnlyTheIdentity) {
  TSuiteFixture suite;
  Json config = DefaultRbacConfig();
  config["enabled"] = true;
  SaveRbac(suite.Manager().Stores(), config);
  const std::vector<std::string> identity{"ok",       "appSlug",  "appName",    "version",
                                          "platform", "machineId", "lanPhoneURL"};
  // An unknown token is treated like no token: both get status 200 and only the identity members.
  for (const char* query : {"", "_tvr_tok=TVRSESS-000000000000000000000000"}) {
    SCOPED_TRACE(query);
    auto reply = suite.Request("GET", "/api/tavora/info", "", query);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(Keys(Json::parse(reply->body)), identity);
  }
  // A session issued for the first configured user unlocks the full answer, tickets and profile
  // included.
  const std::string token = IssueSessionToken(suite.Manager().Access(), config["users"][0]);
  auto signed_in = suite.Request("GET", "/api/tavora/info", "", "_tvr_tok=" + token);
  ASSERT_TRUE(signed_in);
  Json info = Json::parse(signed_in->body);
  EXPECT_TRUE(info.contains("tickets"));
  EXPECT_TRUE(info.contains("businessProfile"));
}

}  // namespace
}  // namespace tavora
