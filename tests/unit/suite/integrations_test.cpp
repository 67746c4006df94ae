/*
 * Exercises the integrations settings end to end: bodies are POSTed to /api/tavora/integrations,
 * then read back as the loaded store document, as the raw file text and through IntegrationsView.
 * The checks cover how each member is normalised or dropped, how the reply names the saved groups,
 * and how blank, cleared and masked secrets leave the stored value alone. They also check that
 * secrets are sealed on disk with an enc:v1: prefix yet load back in clear. Tests that send
 * requests build their own TSuiteFixture, so no saved state carries over between them.
 */
#include "suite/integrations.h"

#include <gtest/gtest.h>

#include "suite/tavora_manager.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

// Builds the exact reply text the route is expected to send; the message is pasted in unescaped,
// so it must hold no quote or backslash.
std::string Answer(const std::string& message) {
  return R"({"ok":true,"message":")" + message + R"("})";
}

Json Stored(TSuiteFixture& suite) { return suite.Manager().LoadJsonStore(TStore::Integrations); }

TEST(IntegrationsTest, SaveAppliesEachMemberRule) {
  TSuiteFixture suite;
  // Each member is off in one way: a number for paystackPublicKey reads as an empty string, " usd
  // " becomes USD, " SANDBOX " becomes sandbox, and the blank mspaceEndpoint falls back to the
  // built-in endpoint. The IMEI keeps only its digits (35209900176), and the strings yes and no
  // leave cloudSyncEnabled false and notificationsEnabled true, their default values.
  auto reply = suite.Request("POST", "/api/tavora/integrations", R"({
      "paystackPublicKey": 7, "paystackSecretKey": "  sk_live_1234567890abcdef  ",
      "paystackCurrency": " usd ", "paypalMode": " SANDBOX ", "mspaceEndpoint": "  ",
      "mspaceMethod": "get", "smsProvider": 5, "emailProvider": " SendGrid ",
      "defaultSmsChannel": "Modem", "modemImei": "35-209 900/176", "modemPort": " /dev/ttyUSB0 ",
      "syncRoomCode": " ab12 ", "cloudSyncEnabled": "yes", "notificationsEnabled": "no",
      "waProviderConfig": [1], "unknownMember": "kept out"})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  // waProviderConfig is an array rather than an object, and unknownMember is no setting, so
  // neither adds a group to the list.
  EXPECT_EQ(reply->body, Answer("Saved the Paystack, PayPal, MSpace Bulk SMS, SMS provider, e-mail "
                                "provider, SMS channel, GSM modem, Team Sync and notification "
                                "settings."));
  Json stored = Stored(suite);
  struct {
    const char* member;
    Json expected;
  } cases[] = {{"paystackPublicKey", ""},
               {"paystackSecretKey", "sk_live_1234567890abcdef"},
               {"paystackCurrency", "USD"},
               {"paypalMode", "sandbox"},
               {"mspaceEndpoint", "https://api.mspace.example/smsapi/v2/sendtext"},
               {"mspaceMethod", "GET"},
               {"smsProvider", "mspace"},
               {"emailProvider", "sendgrid"},
               {"defaultSmsChannel", "modem"},
               {"modemImei", "35209900176"},
               {"modemPort", "/dev/ttyUSB0"},
               {"syncRoomCode", "AB12"},
               {"cloudSyncEnabled", false},
               {"notificationsEnabled", true},
               {"lastCloudSyncAt", ""}};
  for (const auto& c : cases) EXPECT_EQ(stored[c.member], c.expected) << c.member;
  // Neither the non-object config nor an unknown request member is stored, unlike unknown members
  // already in the file, which a save keeps.
  EXPECT_FALSE(stored.contains("waProviderConfig"));
  EXPECT_FALSE(stored.contains("unknownMember"));
}

// The answer names what the body saved, as each screen sends it: a blank secret or a settings
// member that is not an object saves nothing, so it is not named.
TEST(IntegrationsTest, AnswerNamesWhatWasSaved) {
  // An empty modemPort still names the GSM modem. A blank paypalClientSecret, a string
  // waProviderConfig and an empty syncPasskey together save nothing. clearPaystackSecret alone
  // counts as a Paystack change.
  struct {
    const char* body;
    const char* message;
  } cases[] = {
      {R"({"smsProvider":"twilio","smsProviderConfig":{"accountSid":"AC1"},
           "defaultSmsChannel":"mspace","modemPort":""})",
       "Saved the SMS provider, SMS channel and GSM modem settings."},
      {R"({"defaultPrinter":"Back-Office"})", "Saved the receipt printer settings."},
      {R"({"emailProvider":"resend","emailProviderConfig":{"apiKey":"re_1"}})",
       "Saved the e-mail provider settings."},
      {R"({"paypalClientSecret":"  ","waProviderConfig":"x","syncPasskey":""})",
       "Nothing was saved: the request named no integration setting."},
      {R"({"clearPaystackSecret":true,"syncPasskey":"pass-1"})",
       "Saved the Paystack and Team Sync settings."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    TSuiteFixture suite;
    auto reply = suite.Request("POST", "/api/tavora/integrations", c.body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, Answer(c.message));
  }
}

TEST(IntegrationsTest, BlankSecretKeepsTheStoredOneAndClearFlagWins) {
  TSuiteFixture suite;
  suite.Request("POST", "/api/tavora/integrations",
                R"({"paystackSecretKey":"sk_old_1234567890","mspaceApiKey":"ms-key-123456",
                    "syncPasskey":"pass-1234"})");
  // A blank Paystack secret keeps sk_old_1234567890. A new MSpace key sent with clearMspaceApiKey
  // is emptied, because the clear flag wins. An empty syncPasskey keeps pass-1234.
  suite.Request("POST", "/api/tavora/integrations",
                R"({"paystackSecretKey":"   ","mspaceApiKey":"ms-new-999999",
                    "clearMspaceApiKey":true,"syncPasskey":""})");
  Json stored = Stored(suite);
  EXPECT_EQ(stored["paystackSecretKey"], "sk_old_1234567890");
  EXPECT_EQ(stored["mspaceApiKey"], "");
  EXPECT_EQ(stored["syncPasskey"], "pass-1234");
}

// The file is hand-written in compact form; even a body that saves nothing makes the route write
// it back in the store layout, two-space indented with CRLF line ends.
TEST(IntegrationsTest, EmptyBodyChangesNothingButRewritesTheFile) {
  TSuiteFixture suite;
  suite.Folder().WriteFile("data/tavora_integrations.json", R"({"defaultPrinter":"EPSON"})");
  auto reply = suite.Request("POST", "/api/tavora/integrations", "");
  EXPECT_EQ(reply->body, Answer("Nothing was saved: the request named no integration setting."));
  // With a readable file present, the load returns its members as they are, with no defaults
  // merged in, and the rewrite adds none either.
  EXPECT_EQ(Stored(suite), Json({{"defaultPrinter", "EPSON"}}));
  EXPECT_EQ(suite.ReadDataFile("tavora_integrations.json"),
            "{\r\n  \"defaultPrinter\": \"EPSON\"\r\n}\r\n");
}

TEST(IntegrationsTest, SecretsNeverRestInClearText) {
  TSuiteFixture suite;
  suite.Request("POST", "/api/tavora/integrations",
                R"({"paystackSecretKey":"sk_live_SECRET_A1","paypalClientSecret":"PP_SECRET_B2",
                    "syncPasskey":"SYNC_SECRET_C3",
                    "smsProviderConfig":{"provider":"twilio","authToken":"TW_SECRET_D4"}})");
  std::string raw = suite.ReadDataFile("tavora_integrations.json");
  // The raw text is searched for a distinctive fragment of each secret. The whole
  // smsProviderConfig object is sealed as one string, so even its plain provider value twilio must
  // not appear.
  for (const char* secret : {"SECRET_A1", "SECRET_B2", "SECRET_C3", "SECRET_D4", "twilio"})
    EXPECT_EQ(raw.find(secret), std::string::npos) << secret;
  // A sealed member is a JSON string starting with enc:v1:, for a top-level secret and for a whole
  // config object alike.
  EXPECT_NE(raw.find("\"paystackSecretKey\": \"enc:v1:"), std::string::npos);
  EXPECT_NE(raw.find("\"smsProviderConfig\": \"enc:v1:"), std::string::npos);
  Json stored = Stored(suite);
  EXPECT_EQ(stored["paystackSecretKey"], "sk_live_SECRET_A1");
  EXPECT_EQ(stored["smsProviderConfig"]["authToken"], "TW_SECRET_D4");
}

TEST(IntegrationsTest, PlainValueIsReadAndProtectedAtTheNextSave) {
  TSuiteFixture suite;
  suite.Folder().WriteFile(
      "data/tavora_integrations.json",
      R"({"mspaceApiKey":"HAND_EDITED_KEY","emailProviderConfig":{"apiKey":"re_HAND"}})");
  EXPECT_EQ(Stored(suite)["mspaceApiKey"], "HAND_EDITED_KEY");
  EXPECT_EQ(Stored(suite)["emailProviderConfig"]["apiKey"], "re_HAND");
  // An empty object saves nothing, yet the rewrite seals the clear secrets, so afterwards neither
  // appears in the raw text while the load still returns them.
  suite.Request("POST", "/api/tavora/integrations", "{}");
  std::string raw = suite.ReadDataFile("tavora_integrations.json");
  EXPECT_EQ(raw.find("HAND_EDITED_KEY"), std::string::npos);
  EXPECT_EQ(raw.find("re_HAND"), std::string::npos);
  EXPECT_EQ(Stored(suite)["mspaceApiKey"], "HAND_EDITED_KEY");
}

TEST(IntegrationsTest, SealedValueOfAnotherUserReadsAsEmpty) {
  TSuiteFixture suite;
  suite.Request("POST", "/api/tavora/integrations", R"({"paypalClientSecret":"PP_1234567890"})");
  // With XDG_CONFIG_HOME pointed at another folder for this scope, the earlier sealed secret
  // cannot be opened, and the load gives an empty string instead of throwing.
  testing::TScopedEnv other_user("XDG_CONFIG_HOME", suite.Folder().Path() + "other-user");
  EXPECT_EQ(Stored(suite)["paypalClientSecret"], "");
}

TEST(IntegrationsTest, ViewMasksSecretsAndShowsDefaults) {
  Json defaults_view = IntegrationsView(Json::object(), "https://sms.example/send");
  EXPECT_EQ(defaults_view["paystackCurrency"], "KES");
  EXPECT_EQ(defaults_view["paypalMode"], "live");
  EXPECT_EQ(defaults_view["mspaceEndpoint"], "https://sms.example/send");
  EXPECT_EQ(defaults_view["mspaceMethod"], "POST_JSON");
  EXPECT_EQ(defaults_view["waProvider"], "direct_wa");
  EXPECT_EQ(defaults_view["smsProviderConfig"], Json::object());
  for (const char* flag : {"paystackSecretConfigured", "paypalSecretConfigured",
                           "mspaceApiKeyConfigured", "syncPasskeyConfigured", "cloudSyncEnabled"})
    EXPECT_EQ(defaults_view[flag], false) << flag;
  EXPECT_EQ(defaults_view["notificationsEnabled"], true);
  // An empty store still yields all 31 view members, the first being paystackPublicKey.
  EXPECT_EQ(defaults_view.size(), 31u);
  EXPECT_EQ(defaults_view.begin().key(), "paystackPublicKey");

  Json stored{{"paystackSecretKey", "sk_live_0123456789ABCD"},
              {"paypalClientSecret", "short"},
              {"syncPasskey", "room-pass-99"},
              {"smsProviderConfig", {{"provider", "vonage"}, {"apiSecret", "VONAGE-SECRET-77"}}}};
  Json view = IntegrationsView(stored, "");
  // Mask rule traced: sk_live_0123456789ABCD keeps its first five and last four characters around
  // three dots, giving sk_li...ABCD. The five-character short is shown only as eight asterisks.
  // Nested secrets follow the same rule: VONAGE-SECRET-77 becomes VONAG...T-77.
  EXPECT_EQ(view["paystackSecretMask"], "sk_li...ABCD");
  EXPECT_EQ(view["paystackSecretConfigured"], true);
  EXPECT_EQ(view["paypalSecretMask"], "********");
  EXPECT_EQ(view["syncPasskeyConfigured"], true);
  EXPECT_EQ(view["smsProviderConfig"]["apiSecret"], "VONAG...T-77");
  std::string text = view.dump();
  for (const char* secret : {"0123456789", "short", "room-pass", "VONAGE-SECRET"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST(IntegrationsTest, ConfigSentBackWithItsMaskKeepsTheStoredSecret) {
  TSuiteFixture suite;
  suite.Request("POST", "/api/tavora/integrations",
                R"({"waProviderConfig":{"provider":"meta_cloud","accessToken":"EAAG-TOKEN-123456"}})");
  Json view = IntegrationsView(Stored(suite), "");
  Json echoed = Json::object();
  echoed["waProviderConfig"] = view["waProviderConfig"];
  echoed["waProviderConfig"]["phoneNumberId"] = "1099";
  // The echoed config carries the masked accessToken. Saving it with one new member keeps the
  // stored token, because the mask is not taken as a new secret, and still stores phoneNumberId.
  suite.Request("POST", "/api/tavora/integrations", echoed.dump());
  Json config = Stored(suite)["waProviderConfig"];
  EXPECT_EQ(config["accessToken"], "EAAG-TOKEN-123456");
  EXPECT_EQ(config["phoneNumberId"], "1099");
}

}  // namespace
}  // namespace tavora
