// The sending routes through the real server, with every SMS, e-mail and WhatsApp service
// replaced by one stand-in server: each service's base is a path prefix on it, so the recorded
// path names the service that was called.
#include <gtest/gtest.h>

#include <memory>

#include "app/salon_server.h"
#include "common/json_read.h"
#include "crypto/base64.h"
#include "fakes/fake_http_server.h"
#include "support/json_post.h"
#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::TFakeHttpServer;
using testing::TFakeReply;
using testing::TPostAnswer;
using testing::TRecordedRequest;
using testing::TRunningServer;

// kMessaging picks the channel and provider from each request. kSms is used here only for MSpace
// and the modem, and also accepts a comma-separated "recipients" field.
const char* const kMessaging = "/api/tavora/messaging/send";
const char* const kSms = "/api/tavora/sms/send";
// Expected form bodies are compared byte for byte, and they encode spaces as %20, not '+'. A body
// that differs only in that encoding fails.
const char* const kForm = "application/x-www-form-urlencoded";

// Builds the value of an HTTP Basic Authorization header by Base64-encoding "user:secret" as a
// whole. For example, Basic("AC 1/x", "tw-secret") encodes "AC 1/x:tw-secret", so spaces and
// slashes in the user need no escaping here, unlike in the path.
std::string Basic(const std::string& user, const std::string& secret) {
  return "Basic " + Base64Encode(user + ":" + secret);
}

// The path as the stand-in sees it (percent-decoded), for scripting its reply.
std::string Decoded(const std::string& target) {
  // The recording server matches scripted replies against the percent-decoded path, so encoded
  // targets are decoded first; for example
  // "/twilioBase/2010-04-01/Accounts/AC%201%2Fx/Messages.json" becomes ".../Accounts/AC
  // 1/x/Messages.json". The false argument keeps a literal '+' as '+' and does not turn it into a
  // space.
  return httplib::detail::decode_url(target, false);
}

// Answers are checked as exact text against CompactJson output. Any difference in key order or
// spacing between these helpers and the server's reply fails the test.
std::string Ok(const std::string& message) {
  return CompactJson(Json{{"ok", true}, {"message", message}});
}

std::string Refused(const std::string& error) {
  return CompactJson(Json{{"ok", false}, {"error", error}});
}

// Each test gets a new server whose provider bases all point into provider_. Each base sits under
// a prefix equal to its own config key, so a recorded target such as "/vonageBase/sms/json" shows
// which base the server chose.
class MessagingRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Twelve base keys are set, and each is the recording server's URL plus "/" plus the key name.
    Json bases = Json::object();
    for (const char* name :
         {"mspaceApiBase", "africasTalkingBase", "africasTalkingSandboxBase", "twilioBase",
          "vonageBase", "clickSendBase", "resendBase", "sendGridBase", "brevoBase", "mailgunBase",
          "postmarkBase", "graphApiBase"})
      bases[name] = provider_.BaseUrl() + "/" + name;
    // The server is built only after provider_ exists, because the base URLs need its address. It
    // is held by pointer so a test can replace it with one configured differently.
    server_ = std::make_unique<TRunningServer>(bases.dump());
  }

  // A failing ASSERT in this void helper only returns from the helper. The calling test keeps
  // running, and its later checks show what went wrong.
  void Save(const Json& members) {
    ASSERT_EQ(PostJson(*server_, "/api/tavora/integrations", members.dump()).status, 200);
  }
  // Sends a Json body as text. Tests that need malformed or oddly typed fields call PostJson with
  // a raw string instead.
  TPostAnswer Post(const char* path, const Json& body) {
    return PostJson(*server_, path, body.dump());
  }
  // The one request the stand-in received since the last call.
  TRecordedRequest TakeOnlyRequest() {
    // Clearing the record lets the next case start from zero requests. If nothing was recorded, an
    // empty request is returned after the count check fails, so later field checks fail instead of
    // indexing an empty vector.
    std::vector<TRecordedRequest> requests = provider_.Requests();
    provider_.ClearRequests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? TRecordedRequest{} : requests.front();
  }
  // Reads the SMS log through the public info route rather than from storage, so the tests see
  // exactly what a client would see.
  Json SmsLog() {
    Json info = Json::parse(server_->Client().Get("/api/tavora/info")->body);
    return info["smsLogs"];
  }
  std::string Prefix(const char* base) { return "/" + std::string(base); }

  // Declared before provider_ and server_, so TAVORA_MSPACE_URL is unset before the server starts
  // and is restored only after the server is destroyed.
  testing::TScopedEnv no_mspace_url_{"TAVORA_MSPACE_URL", std::nullopt};
  TFakeHttpServer provider_;
  std::unique_ptr<TRunningServer> server_;
};

// path is the target exactly as sent, still percent-encoded. headers lists further headers to
// check, and an empty list adds no checks.
struct TExpectedCall {
  std::string path;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Every call a provider receives from these routes is expected to be a POST. Accept defaults to
// application/json because every SMS, email and WhatsApp case here asks for JSON.
void ExpectCall(const TRecordedRequest& got, const TExpectedCall& want,
                const std::string& accept = "application/json") {
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.target, want.path);
  EXPECT_EQ(got.Header("Content-Type"), want.content_type);
  EXPECT_EQ(got.Header("Accept"), accept);
  EXPECT_EQ(got.body, want.body);
  // Streaming the header name labels each failed header check, because several cases check more
  // than one header.
  for (const auto& [name, value] : want.headers) EXPECT_EQ(got.Header(name), value) << name;
}

// The provider comes from each request, not from a saved "smsProvider", and only smsProviderConfig
// is saved for each case. sent is the display name the success message must contain.
TEST_F(MessagingRoutesTest, SmsProvidersReceiveTheirOwnRequestForm) {
  struct {
    Json config;
    const char* provider;
    const char* recipient;
    const char* message;
    TExpectedCall call;
    const char* sent;
  } cases[] = {
      {{{"username", "salon"}, {"apiKey", "at-key"}, {"senderId", "SALON"}},
       "africastalking",
       "+254 700 000001",
       "Hi & bye",
       {"/africasTalkingBase/version1/messaging",
        kForm,
        "username=salon&to=%2B254%20700%20000001&message=Hi%20%26%20bye&from=SALON",
        {{"apiKey", "at-key"}}},
       "Africa's Talking"},
      // The sandbox name in any case goes to the sandbox base; "sandbox1" is a live account.
      {{{"username", "SandBox"}, {"apiKey", "at-key"}},
       "AfricasTalking",
       "0700000001",
       "x",
       {"/africasTalkingSandboxBase/version1/messaging",
        kForm,
        "username=SandBox&to=0700000001&message=x",
        {{"apiKey", "at-key"}}},
       "Africa's Talking"},
      {{{"username", "sandbox1"}, {"apiKey", "k"}},
       "africastalking",
       "1",
       "x",
       {"/africasTalkingBase/version1/messaging", kForm, "username=sandbox1&to=1&message=x", {}},
       "Africa's Talking"},
      // The account id is one path segment; a line break inside the message stays in its field.
      {{{"accountSid", "AC 1/x"}, {"authToken", "tw-secret"}, {"fromNumber", "+15005550006"}},
       "twilio",
       "+254700000001",
       "line one\r\nline two",
       {"/twilioBase/2010-04-01/Accounts/AC%201%2Fx/Messages.json",
        kForm,
        "To=%2B254700000001&From=%2B15005550006&Body=line%20one%0D%0Aline%20two",
        {{"Authorization", Basic("AC 1/x", "tw-secret")}}},
       "Twilio"},
      {{{"apiKey", "vk"}, {"apiSecret", "vs"}},
       "vonage",
       "+254 700-000 001",
       "Hello \"you\"",
       {"/vonageBase/sms/json",
        "application/json",
        R"({"api_key":"vk","api_secret":"vs","from":"Tavora Salon: Barber & Spa",)"
        R"("to":"254700000001","text":"Hello \"you\""})",
        {}},
       "Vonage"},
      {{{"username", "cs-user"}, {"apiKey", "cs-key"}},
       "clicksend",
       "+254700000001",
       "Say \"hi\"\\now",
       {"/clickSendBase/v3/sms/send",
        "application/json",
        R"({"messages":[{"source":"tavora","body":"Say \"hi\"\\now","to":"+254700000001"}]})",
        {{"Authorization", Basic("cs-user", "cs-key")}}},
       "ClickSend"},
  };
  // The cases share one server, and each Save replaces smsProviderConfig before the next send. The
  // channel " SMS " shows that the channel is trimmed and matched without regard to case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.path);
    // A 201 reply is scripted, so any 2xx status, not just 200, must count as sent.
    provider_.Script("POST", Decoded(c.call.path), TFakeReply(201, R"({"accepted":true})"));
    Save({{"smsProviderConfig", c.config}});
    auto answer = Post(kMessaging, {{"channel", " SMS "},
                                    {"provider", c.provider},
                                    {"recipient", c.recipient},
                                    {"message", c.message}});
    // The recipient forms in the cases show each provider's own rule. The first Africa's Talking
    // case sends "+254 700 000001" as typed, encoded as %2B254%20700%20000001. Vonage drops '+',
    // spaces and '-' to get "254700000001". ClickSend keeps the '+'. An Africa's Talking "from"
    // appears only when a senderId is saved.
    EXPECT_EQ(answer.status, 200);
    // The reply never repeats the provider's own body; the expected text is built from the display
    // name alone, for example "SMS sent via Vonage!".
    EXPECT_EQ(answer.body, Ok(std::string("SMS sent via ") + c.sent + "!"));
    ExpectCall(TakeOnlyRequest(), c.call);
  }
  // Only MSpace and the modem keep a log.
  EXPECT_TRUE(SmsLog().empty());
}

// No provider is given in the request, so the saved smsProvider decides. The provider's 401 status
// appears in the message, but its body ("Authenticate") does not.
TEST_F(MessagingRoutesTest, AFailingSmsProviderAnswers502WithItsStatusAndNoBody) {
  Save({{"smsProvider", "twilio"},
        {"smsProviderConfig", {{"accountSid", "AC1"}, {"authToken", "t"}, {"fromNumber", "+1"}}}});
  // The account id "AC1" needs no escaping, so the encoded and decoded forms of this path are the
  // same, and it can be scripted directly.
  const std::string path = "/twilioBase/2010-04-01/Accounts/AC1/Messages.json";
  provider_.Script("POST", path, TFakeReply(401, R"({"message":"Authenticate"})"));
  auto answer = Post(kMessaging, {{"recipient", "+254700000001"}, {"message", "hi"}});
  EXPECT_EQ(answer.status, 502);
  EXPECT_EQ(answer.body,
            Refused("Could not send via Twilio (code 401). Please check your settings."));

  // A service that cannot be reached reads as code 0.
  std::string dead_base = "http://127.0.0.1:" + std::to_string(testing::FreePort());
  // Replacing server_ shuts down the old server and starts one where only vonageBase is set. It
  // points at a free port with no listener, so the connection fails, and the expected text reports
  // code 0.
  server_ = std::make_unique<TRunningServer>(Json{{"vonageBase", dead_base}}.dump());
  // The earlier settings were made on the old server, so Vonage is saved again here before
  // sending.
  Save({{"smsProvider", "vonage"}, {"smsProviderConfig", {{"apiKey", "k"}, {"apiSecret", "s"}}}});
  answer = Post(kMessaging, {{"recipient", "+254700000001"}, {"message", "hi"}});
  EXPECT_EQ(answer.status, 502);
  EXPECT_EQ(answer.body,
            Refused("Could not send via Vonage (code 0). Please check your settings."));
}

// Every refusal answers 422 and is decided before any outbound call, so neither provider_ nor the
// SMS log may record anything across all the cases.
TEST_F(MessagingRoutesTest, RefusalsComeBeforeAnyCallAndLogNothing) {
  struct {
    Json settings;
    const char* path;
    std::string body;
    std::string reply;
  } cases[] = {
      {{},
       kMessaging,
       R"({"recipient":"   ","message":"hi"})",
       Refused("Enter recipient and message first.")},
      {{},
       kMessaging,
       R"({"recipient":254700000001,"message":"hi"})",
       Refused("Enter recipient and message first.")},
      {{},
       kMessaging,
       R"({"channel":"fax","recipient":"1","message":"hi"})",
       Refused("Unknown messaging channel.")},
      {{},
       kMessaging,
       R"({"provider":"twilio","recipient":"1","message":"hi"})",
       Refused("Save your SMS provider credentials first.")},
      {{{"smsProviderConfig", Json::object()}},
       kMessaging,
       R"({"provider":"modem","recipient":"1","message":"hi"})",
       Refused("Unsupported SMS provider.")},
      {{{"smsProviderConfig", {{"accountSid", "AC1"}, {"authToken", "t"}}}},
       kMessaging,
       R"({"provider":"twilio","recipient":"1","message":"hi"})",
       Refused("Save your Twilio Account ID, Secret Key & From Number first.")},
      // A credential holding a line break would become a header line of its own: it is empty.
      {{{"smsProviderConfig", {{"username", "u"}, {"apiKey", "key\r\nX-Evil: 1"}}}},
       kMessaging,
       R"({"provider":"africastalking","recipient":"1","message":"hi"})",
       Refused("Save your Africa's Talking Username & Secret Key first.")},
      {{{"smsProviderConfig", {{"apiKey", "k"}}}},
       kMessaging,
       R"({"provider":"vonage","recipient":"1","message":"hi"})",
       Refused("Save your Vonage Key & Secret first.")},
      {{{"smsProviderConfig", {{"apiKey", "k"}}}},
       kMessaging,
       R"({"provider":"clicksend","recipient":"1","message":"hi"})",
       Refused("Save your ClickSend Username & Secret Key first.")},
      {{},
       kMessaging,
       R"({"recipient":"1","message":"hi"})",
       Refused("Enter your MSpace Username, Secret Key, and Sender ID first.")},
      {{{"mspaceApiKey", "k"}, {"mspaceUsername", "u"}, {"mspaceSenderId", "S"}},
       kSms,
       R"({"recipient":"1","message":"hi","mspaceSenderId":"  "})",
       Refused("Enter your MSpace Username, Secret Key, and Sender ID first.")},
      {{{"mspaceApiKey", "k"}, {"mspaceUsername", "u"}, {"mspaceSenderId", "S"}},
       kSms,
       R"({"recipient":"1","message":"hi","mspaceApiKey":"k\nX-Evil: 1"})",
       Refused("Enter your MSpace Username, Secret Key, and Sender ID first.")},
      {{},
       kSms,
       R"({"recipients":"1","message":" "})",
       Refused("Recipient phone number(s) and SMS message text are required.")},
      {{},
       kSms,
       R"({"recipient":"","recipients":"1","message":"hi"})",
       Refused("Recipient phone number(s) and SMS message text are required.")},
      {{},
       kSms,
       R"({"channel":"Modem","recipients":"0700000001","message":"hi"})",
       Refused("No GSM modem port is selected. Click Scan Connected Hardware Now.")},
      {{},
       kMessaging,
       R"({"channel":"email","recipient":"a@b.c","message":"hi"})",
       Refused("Save your Email provider settings first.")},
      {{{"emailProviderConfig", {{"fromEmail", "shop@example.com"}, {"domain", ""}}}},
       kMessaging,
       R"({"channel":"email","provider":"mailgun","recipient":"a@b.c","message":"hi"})",
       Refused("Save your Email Service Key and From Email first.")},
      {{{"emailProviderConfig", {{"apiKey", "k"}, {"fromEmail", "shop@example.com"}}}},
       kMessaging,
       R"({"channel":"email","provider":"mailgun","recipient":"a@b.c","message":"hi"})",
       Refused("Enter your Mailgun domain.")},
      {{{"emailProviderConfig", {{"apiKey", "k"}, {"fromEmail", "shop@example.com"}}}},
       kMessaging,
       R"({"channel":"email","provider":"smtp","recipient":"a@b.c","message":"hi"})",
       Refused("Choose Resend, SendGrid, Brevo, Mailgun, or Postmark.")},
      {{},
       kMessaging,
       R"({"channel":"whatsapp","provider":"ultramsg","recipient":"1","message":"hi"})",
       Refused("Save your WhatsApp Business settings first.")},
      {{{"waProviderConfig", {{"phoneNumberId", "1"}}}},
       kMessaging,
       R"({"channel":"whatsapp","provider":"meta_cloud","recipient":"1","message":"hi"})",
       Refused("Save your Meta WhatsApp Phone Number ID & Access Key first.")},
      {{{"waProviderConfig", {{"accountSid", "AC"}, {"authToken", "t"}}}},
       kMessaging,
       R"({"channel":"whatsapp","provider":"twilio_wa","recipient":"1","message":"hi"})",
       Refused("Save Twilio WhatsApp credentials first.")},
      {{{"waProviderConfig", {{"instanceUrl", "http://127.0.0.1:1/x"}}}},
       kMessaging,
       R"({"channel":"whatsapp","provider":"ultramsg","recipient":"1","message":"hi"})",
       Refused("Save your WhatsApp Service Link & Access Key first.")},
      {{{"waProviderConfig", Json::object()}},
       kMessaging,
       R"({"channel":"whatsapp","provider":"telegram","recipient":"1","message":"hi"})",
       Refused("Unsupported WhatsApp provider.")},
  };
  // One server serves every case, and a case with empty settings saves nothing. Each reply can
  // therefore depend on settings saved by the cases before it, so reordering the cases can change
  // the outcomes.
  for (const auto& c : cases) {
    // The raw body is traced because it is what tells the cases apart. Several cases share the
    // same reply text.
    SCOPED_TRACE(c.body);
    // A member initialised from {} is null, which is what marks "save nothing" for a case.
    if (!c.settings.is_null()) Save(c.settings);
    // The raw string is posted as is, so cases can send a number where a string is expected, as in
    // the recipient 254700000001, which is refused like a missing recipient.
    auto answer = PostJson(*server_, c.path, c.body);
    // Missing fields, blank per-send overrides such as a sender id of "  ", credentials holding a
    // line break, and unknown channels or providers all give 422.
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.body, c.reply);
  }
  // Checked once after every case has run, so any case that reached a provider fails the test,
  // though the trace will not say which one.
  EXPECT_TRUE(provider_.Requests().empty());
  EXPECT_TRUE(SmsLog().empty());
}

// POST sends go to exactly this path. The GET form appends each field as a further path segment,
// apikey first.
const char* const kMspacePath = "/mspaceApiBase/smsapi/v2/sendtext";

// Builds the expected log entry without its time. In all these expectations the channel is "MSpace
// Bulk SMS v2", whatever the outcome.
Json MspaceLogEntry(const char* status, const char* summary, long long recipients) {
  return Json{{"channel", "MSpace Bulk SMS v2"},
              {"recipients", recipients},
              {"status", status},
              {"summary", summary}};
}

// The log entry without its time stamp.
Json WithoutTime(Json entry) {
  // The time stamp changes from run to run, so it is removed before the entry is compared as a
  // whole.
  entry.erase("createdAt");
  return entry;
}

// The saved method is post_json, but a send can override the method, key or username. Override
// values are trimmed and matched without regard to case, as " get " and "POST_XML" show.
TEST_F(MessagingRoutesTest, MspaceSendsInEachOfItsThreeFormsWithPerSendOverrides) {
  Save({{"mspaceApiKey", "saved-key"},
        {"mspaceUsername", "saved user"},
        {"mspaceSenderId", "SALON"},
        {"mspaceMethod", "post_json"}});
  // One entry with status 111 is one confirmed message, so sentCount is 1 in every case here, even
  // when two recipients are sent.
  const std::string confirmed = R"({"message":[{"status":111}]})";
  struct {
    const char* route;
    Json body;
    std::string method;
    std::string target;
    std::string content_type;
    std::string accept;
    std::string apikey_header;
    std::string sent_body;
  } cases[] = {
      {kSms,
       {{"recipient", "0700000001"}, {"message", "Hi & <bye>"}},
       "POST",
       kMspacePath,
       "application/json",
       "application/json",
       "saved-key",
       R"({"username":"saved user","senderId":"SALON","recipient":"0700000001",)"
       R"("message":"Hi & <bye>"})"},
      // Each recipient is encoded on its own and the commas stay; the key is an override.
      {kMessaging,
       {{"recipient", "0700 000001,+254700000002"},
        {"message", "Hi there/now"},
        {"mspaceMethod", " get "},
        {"mspaceApiKey", "k/e y"}},
       "GET",
       std::string(kMspacePath) + "/apikey=k%2Fe%20y/username=saved%20user/senderId=SALON" +
           "/recipient=0700%20000001,%2B254700000002/message=Hi%20there%2Fnow",
       "",
       "application/json",
       "",
       ""},
      {kSms,
       {{"recipients", "0700000001,0700000002"},
        {"message", "Tom's \"cut\" & <dye>"},
        {"mspaceMethod", "POST_XML"},
        {"mspaceUsername", "o'neil"}},
       "POST",
       kMspacePath,
       "application/xml",
       "application/xml",
       "saved-key",
       "<sms><username>o&apos;neil</username><senderId>SALON</senderId>"
       "<recipient>0700000001,0700000002</recipient>"
       "<message>Tom&apos;s &quot;cut&quot; &amp; &lt;dye&gt;</message></sms>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // The route under test, rather than the POST default, sets the method the reply is scripted
    // for, because the GET case must match on method too.
    provider_.Script(c.method, Decoded(c.target), TFakeReply(200, confirmed));
    auto answer = Post(c.route, c.body);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(Json::parse(answer.body)["sentCount"], 1);
    // The three forms differ in where the key goes. POST JSON and POST XML send the saved key in a
    // lowercase apikey header and leave it out of the body. GET puts the overriding key "k/e y" in
    // the path as apikey=k%2Fe%20y, with no apikey header and no Content-Type.
    TRecordedRequest got = TakeOnlyRequest();
    EXPECT_EQ(got.method, c.method);
    // For GET, each recipient is encoded on its own and the comma between them is kept. "0700
    // 000001,+254700000002" becomes "0700%20000001,%2B254700000002", and the slash in "Hi
    // there/now" becomes %2F.
    EXPECT_EQ(got.target, c.target);
    EXPECT_EQ(got.Header("Content-Type"), c.content_type);
    EXPECT_EQ(got.Header("Accept"), c.accept);
    EXPECT_EQ(got.Header("apikey"), c.apikey_header);
    // In XML, apostrophes, quotes, ampersands and angle brackets become entities. For example,
    // "o'neil" is sent as "o&apos;neil", and "<dye>" as "&lt;dye&gt;".
    EXPECT_EQ(got.body, c.sent_body);
  }
}

// Each send adds exactly one log entry, whether it succeeds, is rejected or fails.
TEST_F(MessagingRoutesTest, MspaceRepliesAreCountedPassedOnAndLoggedOncePerSend) {
  Save({{"mspaceApiKey", "k"}, {"mspaceUsername", "u"}, {"mspaceSenderId", "S"}});
  // The 240th byte is the first half of a two-byte "é": the cut leaves the whole letter out.
  const std::string long_text = std::string(239, 'a') + "\xC3\xA9" + "tail";
  // The counts come from the reply's "message" array, not from the two recipients sent. Entries
  // whose status is 111 or "111" are confirmed, and every element, even "x", counts toward
  // totalCount, giving 1/3 in the first case.
  struct {
    TFakeReply reply;
    int status;
    Json answer;
    Json log;
  } cases[] = {
      {TFakeReply(200, R"({"message":[{"status":111},{"status":"112"},"x"]})"), 200,
       Json{{"ok", true},
            {"channel", "mspace"},
            {"sentCount", 1},
            {"totalCount", 3},
            {"mspaceResponse", Json::parse(R"({"message":[{"status":111},{"status":"112"},"x"]})")},
            {"message", "MSpace Bulk SMS v2 dispatched: 1/3 recipient(s) confirmed (status 111)."}},
       MspaceLogEntry("Sent (111)", "1/3 message(s) accepted by MSpace v2", 3)},
      {TFakeReply(200, R"({"message":[{"status":"111"},{"status":111}]})"), 200,
       Json{{"ok", true},
            {"channel", "mspace"},
            {"sentCount", 2},
            {"totalCount", 2},
            {"mspaceResponse", Json::parse(R"({"message":[{"status":"111"},{"status":111}]})")},
            {"message", "MSpace Bulk SMS v2 dispatched: 2/2 recipient(s) confirmed (status 111)."}},
       MspaceLogEntry("Sent (111)", "2/2 message(s) accepted by MSpace v2", 2)},
      {TFakeReply(200, R"({"message":[{"status":112}]})"), 200,
       Json{{"ok", false},
            {"channel", "mspace"},
            {"sentCount", 0},
            {"totalCount", 1},
            {"mspaceResponse", Json::parse(R"({"message":[{"status":112}]})")},
            {"message", "MSpace Bulk SMS v2 dispatched: 0/1 recipient(s) confirmed (status 111)."}},
       MspaceLogEntry("Rejected", "0/1 message(s) accepted by MSpace v2", 1)},
      {TFakeReply(200, "OK", "text/plain"), 200,
       Json{{"ok", true},
            {"channel", "mspace"},
            {"message", "Message sent via MSpace."},
            {"raw", "OK"}},
       MspaceLogEntry("Dispatched", "MSpace response received", 1)},
      {TFakeReply(202, long_text, "text/plain"), 200,
       Json{{"ok", true},
            {"channel", "mspace"},
            {"message", "Message sent via MSpace."},
            {"raw", std::string(239, 'a')}},
       MspaceLogEntry("Dispatched", "MSpace response received", 1)},
      {TFakeReply(401, R"({"error":"bad key k"})"), 502,
       Json{{"ok", false},
            {"httpStatus", 401},
            {"error",
             "Could not send via MSpace (error 401). Check your Username, Secret Key, "
             "and Sender ID."}},
       MspaceLogEntry("Failed (HTTP 401)",
                      "Check endpoint URL, lowercase apikey header, username & senderId.", 1)},
  };
  // The two recipients are the same in every case, so only the reply decides the outcome.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.body);
    // A reply with zero confirmations still answers 200 but with ok false, and its log entry is
    // "Rejected". The message text always ends with "(status 111)", whatever status was returned.
    provider_.Script("POST", kMspacePath, c.reply);
    auto answer = Post(kSms, {{"recipient", "0700000001,0700000002"}, {"message", "hi"}});
    // A text/plain reply is passed back as "raw" and logged as Dispatched with one recipient. This
    // holds even with a 202 status. The raw text is cut to 240 bytes, but never in the middle of a
    // letter: the 245-byte long_text leaves 239 'a's, and both the "é" and "tail" are dropped.
    EXPECT_EQ(answer.status, c.status);
    // The 401 case answers 502 with httpStatus 401. The provider's body, which contains the key
    // "k", is left out of the answer.
    EXPECT_EQ(answer.body, CompactJson(c.answer));
    Json log = SmsLog();
    // ASSERT here ends the test, because log[0] cannot be read from an empty log.
    ASSERT_FALSE(log.empty());
    // Each iteration compares log[0] with the entry for its own send while the log grows, which
    // shows the newest entry comes first.
    EXPECT_EQ(WithoutTime(log[0]), c.log);
  }
  // Six sends give six entries, so no send is logged twice and none goes unlogged.
  EXPECT_EQ(SmsLog().size(), std::size(cases));
}

// The message's trailing "\r\n" is dropped in every expected body, while the "\r\n" inside it and
// the "\n" in the subject are kept. Provider names such as "SendGrid" and "BREVO" are matched
// without regard to case.
TEST_F(MessagingRoutesTest, EmailProvidersReceiveTheExactBodies) {
  const Json sender{{"apiKey", "em-key"}, {"fromEmail", "shop@example.com"}};
  Json named = sender;
  named["fromName"] = "Salon \"Zoe\"";
  named["domain"] = "mg.example.com";
  const std::string subject = "Your \"visit\"\nnotes";
  // Each provider takes the key in its own header: Bearer for resend and SendGrid, "api-key" for
  // Brevo, Basic with user "api" for mailgun, and a token header for postmark.
  struct {
    Json config;
    const char* provider;
    TExpectedCall call;
  } cases[] = {
      // Without a sender name the application's name is used.
      {sender,
       "resend",
       {"/resendBase/emails",
        "application/json",
        R"({"from":"Tavora Salon: Barber & Spa <shop@example.com>","to":["ann@example.com"],)"
        R"("subject":"Your \"visit\"\nnotes","text":"Line 1\r\nLine \"2\""})",
        {{"Authorization", "Bearer em-key"}}}},
      {named,
       "SendGrid",
       {"/sendGridBase/v3/mail/send",
        "application/json",
        R"({"personalizations":[{"to":[{"email":"ann@example.com"}]}],)"
        R"("from":{"email":"shop@example.com","name":"Salon \"Zoe\""},)"
        R"("subject":"Your \"visit\"\nnotes",)"
        R"("content":[{"type":"text/plain","value":"Line 1\r\nLine \"2\""}]})",
        {{"Authorization", "Bearer em-key"}}}},
      {named,
       "BREVO",
       {"/brevoBase/v3/smtp/email",
        "application/json",
        R"({"sender":{"email":"shop@example.com","name":"Salon \"Zoe\""},)"
        R"("to":[{"email":"ann@example.com"}],"subject":"Your \"visit\"\nnotes",)"
        R"("textContent":"Line 1\r\nLine \"2\""})",
        {{"api-key", "em-key"}}}},
      {named,
       "mailgun",
       {"/mailgunBase/v3/mg.example.com/messages",
        kForm,
        "from=Salon%20%22Zoe%22%20%3Cshop%40example.com%3E&to=ann%40example.com"
        "&subject=Your%20%22visit%22%0Anotes&text=Line%201%0D%0ALine%20%222%22",
        {{"Authorization", Basic("api", "em-key")}}}},
      // Postmark takes no sender name.
      {named,
       "postmark",
       {"/postmarkBase/email",
        "application/json",
        R"({"From":"shop@example.com","To":"ann@example.com","Subject":"Your \"visit\"\nnotes",)"
        R"("TextBody":"Line 1\r\nLine \"2\""})",
        {{"X-Postmark-Server-Token", "em-key"}}}},
  };
  // A 202 reply counts as sent, and each case replaces emailProviderConfig before sending.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider);
    provider_.Script("POST", Decoded(c.call.path), TFakeReply(202, "{}"));
    Save({{"emailProviderConfig", c.config}});
    auto answer = Post(kMessaging, {{"channel", "email"},
                                    {"provider", c.provider},
                                    {"recipient", "ann@example.com"},
                                    {"subject", subject},
                                    {"message", "Line 1\r\nLine \"2\"\r\n"}});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, Ok("Email sent cleanly!"));
    ExpectCall(TakeOnlyRequest(), c.call);
  }
}

// An empty provider falls back to the saved emailProvider. A subject of only spaces falls back to
// the application name plus " Notification".
TEST_F(MessagingRoutesTest, EmailSubjectDefaultsAndRedirectAndRefusalCodes) {
  Save({{"emailProvider", "postmark"},
        {"emailProviderConfig", {{"apiKey", "k"}, {"fromEmail", "shop@example.com"}}}});
  // The provider's status decides the answer. A final 301 counts as delivered and answers 200,
  // while 401 answers 502 with the code in the message.
  struct {
    int provider_status;
    int status;
    std::string reply;
  } cases[] = {
      {301, 200, Ok("Email sent cleanly!")},  // a final redirect counts as delivered
      {401, 502, Refused("Could not send email (code 401). Please check your email settings.")},
  };
  for (const auto& c : cases) {
    provider_.Script("POST", "/postmarkBase/email", TFakeReply(c.provider_status, ""));
    auto answer = Post(kMessaging, {{"channel", "Email"},
                                    {"subject", "  "},
                                    {"provider", ""},
                                    {"recipient", "a@example.com"},
                                    {"message", "hi"}});
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.reply);
    // The request is sent, and checked, in both cases, so the default subject is applied before
    // the provider's answer is known.
    EXPECT_EQ(Json::parse(TakeOnlyRequest().body)["Subject"],
              "Tavora Salon: Barber & Spa Notification");
  }
}

// Recipients are rewritten for each provider. META_CLOUD keeps only digits, so "+254 700 000001"
// becomes "254700000001". The Meta phone number id is encoded as one segment, with "1234/5"
// becoming "1234%2F5".
TEST_F(MessagingRoutesTest, WhatsAppProvidersReceiveTheirRequestForm) {
  struct {
    Json config;
    const char* provider;
    const char* recipient;
    // For twilio_wa, the shown recipients become "whatsapp:+" followed by their digits;
    // "WhatsApp:+2547" becomes "whatsapp:+2547". The sender only gains "whatsapp:" when it does
    // not already start with exactly that lowercase prefix, so "WhatsApp:+1" becomes
    // "whatsapp:WhatsApp:+1".
    TExpectedCall call;
  } cases[] = {
      {{{"phoneNumberId", "1234/5"}, {"accessToken", "meta-token"}},
       "META_CLOUD",
       "+254 700 000001",
       {"/graphApiBase/v21.0/1234%2F5/messages",
        "application/json",
        R"({"messaging_product":"whatsapp","to":"254700000001","type":"text",)"
        R"("text":{"body":"Hi \"there\""}})",
        {{"Authorization", "Bearer meta-token"}}}},
      // A plain number gains "whatsapp:+", the sender "whatsapp:" as typed.
      {{{"accountSid", "AC9"}, {"authToken", "wa-secret"}, {"fromNumber", "+14155238886"}},
       "twilio_wa",
       "0700 000001",
       {"/twilioBase/2010-04-01/Accounts/AC9/Messages.json",
        kForm,
        "To=whatsapp%3A%2B0700000001&From=whatsapp%3A%2B14155238886"
        "&Body=Hi%20%22there%22",
        {{"Authorization", Basic("AC9", "wa-secret")}}}},
      // Already prefixed addresses stay; the test is case-sensitive.
      {{{"accountSid", "AC9"}, {"authToken", "wa-secret"}, {"fromNumber", "whatsapp:+1"}},
       "twilio_wa",
       "whatsapp:+254700000001",
       {"/twilioBase/2010-04-01/Accounts/AC9/Messages.json",
        kForm,
        "To=whatsapp%3A%2B254700000001&From=whatsapp%3A%2B1&Body=Hi%20%22there%22",
        {}}},
      {{{"accountSid", "AC9"}, {"authToken", "wa-secret"}, {"fromNumber", "WhatsApp:+1"}},
       "twilio_wa",
       "WhatsApp:+2547",
       {"/twilioBase/2010-04-01/Accounts/AC9/Messages.json",
        kForm,
        "To=whatsapp%3A%2B2547&From=whatsapp%3AWhatsApp%3A%2B1&Body=Hi%20%22there%22",
        {}}},
      {{{"instanceUrl", provider_.BaseUrl() + "/instance42/messages/chat"},
        {"accessToken", "ultra-token"}},
       "ultramsg",
       "+254700000001",
       {"/instance42/messages/chat",
        "application/json",
        R"({"token":"ultra-token","to":"+254700000001","body":"Hi \"there\""})",
        {{"Authorization", "Bearer ultra-token"}}}},
  };
  // In the ultramsg case, instanceUrl is a full URL used as given, not a base, so its target is
  // the instance path itself. The token is sent both in the body and as a Bearer header.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.body);
    provider_.Script("POST", Decoded(c.call.path), TFakeReply(200, "{}"));
    Save({{"waProviderConfig", c.config}});
    auto answer = Post(kMessaging, {{"channel", "whatsapp"},
                                    {"provider", c.provider},
                                    {"recipient", c.recipient},
                                    {"message", "Hi \"there\""}});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, Ok("WhatsApp message sent!"));
    ExpectCall(TakeOnlyRequest(), c.call);
  }
  // waProviderConfig still holds the ultramsg settings saved by the last case, so this send reuses
  // them and only the scripted 500 status changes.
  provider_.Script("POST", "/instance42/messages/chat", TFakeReply(500, "{}"));
  auto answer = Post(
      kMessaging,
      {{"channel", "whatsapp"}, {"provider", "ultramsg"}, {"recipient", "1"}, {"message", "x"}});
  // The provider's 500 becomes 502, and its code is carried in the refusal text.
  EXPECT_EQ(answer.status, 502);
  EXPECT_EQ(answer.body,
            Refused("Could not send WhatsApp message (code 500). Please check your settings."));
}

// With the WhatsApp channel and no provider or settings at all, the route answers at once with
// directWa set and makes no outbound call.
TEST_F(MessagingRoutesTest, DirectWhatsAppNeedsNoSettingsAndCallsNobody) {
  auto answer =
      Post(kMessaging, {{"channel", "WhatsApp"}, {"recipient", "+254700000001"}, {"message", "x"}});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"ok":true,"directWa":true,"message":"Opening WhatsApp directly."})");
  EXPECT_TRUE(provider_.Requests().empty());
}

// MSpace is saved with the GET method so its key travels in the request path, the form most likely
// to be echoed back.
TEST_F(MessagingRoutesTest, NoSecretReachesTheRepliesOrTheLog) {
  Save({{"mspaceApiKey", "mspace-secret-1"},
        {"mspaceUsername", "u"},
        {"mspaceSenderId", "S"},
        {"mspaceMethod", "GET"},
        {"smsProviderConfig",
         {{"accountSid", "AC1"}, {"authToken", "twilio-secret-2"}, {"fromNumber", "+1"}}}});
  std::string replies;
  // Both a 200 and a 500 reply are used, so the success and failure texts of both routes are
  // gathered and searched.
  for (int provider_status : {200, 500}) {
    // This target contains no characters that need encoding, so decoding it here leaves it
    // unchanged.
    provider_.Script(
        "GET",
        Decoded(std::string(kMspacePath) + "/apikey=mspace-secret-1/username=u/senderId=S"
                                           "/recipient=1/message=x"),
        TFakeReply(provider_status, "done", "text/plain"));
    // All replies are joined into one string so a single search covers every answer body.
    replies += Post(kSms, {{"recipient", "1"}, {"message", "x"}}).body;
    replies +=
        Post(kMessaging, {{"provider", "twilio"}, {"recipient", "1"}, {"message", "x"}}).body;
  }
  // The whole info body is searched as text, not only smsLogs, so a secret in any field of it
  // would be found.
  std::string info = server_->Client().Get("/api/tavora/info")->body;
  // Each secret is looked for both in the joined replies and in the whole info body.
  for (const char* secret : {"mspace-secret-1", "twilio-secret-2"}) {
    EXPECT_EQ(replies.find(secret), std::string::npos) << secret;
    EXPECT_EQ(info.find(secret), std::string::npos) << secret;
  }
  // Finding no "apikey=" shows that the GET target, which holds the key, is not repeated in any
  // answer.
  EXPECT_EQ(replies.find("apikey="), std::string::npos);
  // Only the two MSpace sends are logged; the Twilio sends add nothing to the log, whatever their
  // outcome.
  EXPECT_EQ(SmsLog().size(), 2u);
}

}  // namespace
}  // namespace tavora
