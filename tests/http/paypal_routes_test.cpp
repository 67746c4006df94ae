// The PayPal create and verify routes through the real server, against a stand-in PayPal (live
// API below "/live", sandbox below "/sandbox") that records every request.
#include <gtest/gtest.h>

#include "common/json_read.h"
#include "crypto/base64.h"
#include "fakes/fake_http_server.h"
#include "support/payment_server.h"

namespace tavora {
namespace {

using testing::TFakeHttpServer;
using testing::TFakeReply;
using testing::TPaymentServer;
using testing::TRecordedRequest;

const char* const kCreate = "/api/tavora/customer-paypal/create";
const char* const kVerify = "/api/tavora/customer-paypal/verify";
const char* const kClientId = "AZ-client-id";
const char* const kClientSecret = "EP-client-secret-77";
const char* const kToken = "A21AAtoken-9";
const char* const kApproveUrl = "https://www.sandbox.paypal.com/checkoutnow?token=5O190127TN";
// The answer verify gives when it cannot reach PayPal for a decision, for example when the token
// call fails.
const char* const kPending = R"({"ok":true,"paid":false,"status":"pending"})";

// Reduces each recorded request to "METHOD path", so both the order and the number of calls fit in
// one comparison.
std::vector<std::string> Paths(const std::vector<TRecordedRequest>& requests) {
  std::vector<std::string> paths;
  for (const auto& request : requests) paths.push_back(request.method + " " + request.path);
  return paths;
}

// The order id is fixed, and the create reply must echo it as orderId.
Json OrderAnswer(const Json& links) {
  return Json{{"id", "5O190127TN364715T"}, {"status", "CREATED"}, {"links", links}};
}

class PaypalRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Live credentials and a scripted live token, then an order reply whose approve link comes
    // after a self link, so the lookup must look past the first entry.
    SaveCredentials("live");
    ScriptToken("/live", TFakeReply(200, Json{{"access_token", kToken}, {"expires_in", 32400}}.dump()));
    paypal_.Script("POST", "/live/v2/checkout/orders",
                   TFakeReply(201, OrderAnswer({{{"rel", "self"}, {"href", "https://api/self"}},
                                                {{"rel", "approve"}, {"href", kApproveUrl}}})
                                       .dump()));
  }
  void SaveCredentials(const Json& mode) {
    Json settings{{"paypalClientId", kClientId}, {"paypalClientSecret", kClientSecret}};
    // A null mode leaves paypalMode out entirely, so the default can be tested. Other JSON values,
    // such as true, are stored as given.
    if (!mode.is_null()) settings["paypalMode"] = mode;
    app_.WriteIntegrations(settings);
  }
  void ScriptToken(const std::string& base, TFakeReply reply) {
    paypal_.Script("POST", base + "/v1/oauth2/token", std::move(reply));
  }
  // Sends, checks that no credential or token reaches the reply, keeps the requests.
  TPaymentServer::TAnswer Send(const std::string& method, const std::string& path_or_query,
                               const std::string& body = "") {
    // Requests are cleared first, so Requests() afterwards holds only the calls this route made.
    // Every reply is also checked to leak neither the client secret nor the access token.
    paypal_.ClearRequests();
    auto answer = method == "GET" ? app_.Get(path_or_query) : app_.Post(path_or_query, body);
    for (const char* secret : {kClientSecret, kToken})
      EXPECT_EQ(answer.body.find(secret), std::string::npos) << answer.body;
    return answer;
  }

  // paypal_ is declared before app_, and members are built in declaration order, so its BaseUrl
  // exists when app_ is constructed.
  TFakeHttpServer paypal_;
  TPaymentServer app_{paypal_.BaseUrl()};
};

TEST_F(PaypalRoutesTest, CreateSendsTheTokenCallAndTheExactOrderAndRepliesWithTheLink) {
  // The description is trimmed and its inner quotes are escaped again. 12.5 is formatted as 12.50,
  // both in the reply and as the string "value" that PayPal is sent.
  auto answer = Send("POST", kCreate, R"({"amountUsd":12.5,"description":" Gel \"nails\" "})");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body,
            std::string(R"({"ok":true,"orderId":"5O190127TN364715T","approve_url":")") +
                kApproveUrl +
                R"(","amountUsd":12.50,"message":"PayPal checkout opened ($12.50 USD). Watching live for confirmation..."})");

  auto requests = paypal_.Requests();
  ASSERT_EQ(Paths(requests), (std::vector<std::string>{"POST /live/v1/oauth2/token",
                                                        "POST /live/v2/checkout/orders"}));
  const TRecordedRequest& token = requests[0];
  // The token call uses the OAuth2 client-credentials grant, form-encoded, with Basic
  // authorization over base64 of "id:secret".
  EXPECT_EQ(token.body, "grant_type=client_credentials");
  EXPECT_EQ(token.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(token.Header("Accept"), "application/json");
  EXPECT_EQ(token.Header("Authorization"),
            "Basic " + Base64Encode(std::string(kClientId) + ":" + kClientSecret));
  const TRecordedRequest& order = requests[1];
  EXPECT_EQ(order.Header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(order.Header("Content-Type"), "application/json");
  EXPECT_EQ(order.Header("Accept"), "application/json");
  EXPECT_EQ(order.body,
            R"({"intent":"CAPTURE","purchase_units":[{"description":"Gel \"nails\"","amount":{"currency_code":"USD","value":"12.50"}}],"application_context":{"shipping_preference":"NO_SHIPPING","user_action":"PAY_NOW"}})");
  // Without openBrowser, nothing is opened.
  EXPECT_TRUE(app_.OpenedUrls().empty());
}

TEST_F(PaypalRoutesTest, CreateRefusalsComeBeforeAnyCall) {
  const std::string no_amount = R"({"ok":false,"error":"Enter a valid USD amount greater than 0."})";
  const std::string no_credentials =
      R"({"ok":false,"error":"Save your Merchant PayPal Client ID and Secret Key above first."})";
  struct {
    Json settings;
    Json body;
    std::string reply;
  } cases[] = {
      {{}, {{"amountUsd", 0}}, no_amount},  // the amount is checked first
      {{}, {{"amountUsd", -3}}, no_amount},
      {{}, {{"amount", 10}}, no_amount},
      {{}, {{"amountUsd", 1e14}}, R"({"ok":false,"error":"Payment amount is too large."})"},
      {{}, {{"amountUsd", 10}}, no_credentials},
      {{{"paypalClientId", kClientId}, {"paypalClientSecret", " "}}, {{"amountUsd", 10}}, no_credentials},
      {{{"paypalClientSecret", kClientSecret}}, {{"amountUsd", 10}}, no_credentials},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.dump() + " " + c.body.dump());
    // Each case overwrites the saved settings. {} clears the credentials that SetUp saved.
    app_.WriteIntegrations(c.settings);
    auto answer = Send("POST", kCreate, c.body.dump());
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.body, c.reply);
    EXPECT_TRUE(paypal_.Requests().empty());
  }
}

TEST_F(PaypalRoutesTest, ModeSelectsTheBase) {
  // SetUp scripted only the live token, so the sandbox one is added here.
  ScriptToken("/sandbox", TFakeReply(200, Json{{"access_token", kToken}}.dump()));
  struct {
    Json mode;  // null: absent
    const char* base;
  } cases[] = {{"sandbox", "/sandbox"}, {" SandBox ", "/sandbox"}, {"test", "/live"},
               {"live", "/live"},       {nullptr, "/live"},         {true, "/live"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode.dump());
    SaveCredentials(c.mode);
    Send("POST", kCreate, R"({"amountUsd":5})");
    auto requests = paypal_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].path, std::string(c.base) + "/v1/oauth2/token");
  }
}

TEST_F(PaypalRoutesTest, TokenFailuresAnswer502OnCreateAndPendingOnVerify) {
  struct {
    TFakeReply token;
    const char* error;
  } cases[] = {
      {TFakeReply(200, "<html>maintenance</html>", "text/html"), "Invalid PayPal token response."},
      {TFakeReply(401, R"({"error":"invalid_client","error_description":"Client Authentication failed"})"),
       "PayPal rejected Merchant Client ID / Secret."},
      {TFakeReply(200, R"({"access_token":""})"), "PayPal rejected Merchant Client ID / Secret."},
      {TFakeReply(200, R"(["A21AAtoken-9"])"), "PayPal rejected Merchant Client ID / Secret."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token.body);
    ScriptToken("/live", c.token);
    auto answer = Send("POST", kCreate, R"({"amountUsd":5})");
    EXPECT_EQ(answer.status, 502);
    EXPECT_EQ(answer.body, std::string(R"({"ok":false,"error":")") + c.error + "\"}");
    // Only the token call was made; the order was never attempted. Verify, given the same failing
    // token, falls back to pending.
    EXPECT_EQ(Paths(paypal_.Requests()), std::vector<std::string>{"POST /live/v1/oauth2/token"});
    answer = Send("GET", std::string(kVerify) + "?orderId=5O1");
    EXPECT_EQ(answer.body, kPending);
  }
}

TEST_F(PaypalRoutesTest, OrderWithoutAnApproveLinkAnswers502) {
  const std::string no_link =
      R"({"ok":false,"error":"PayPal did not return an approval link. Verify your Merchant PayPal credentials."})";
  Json self_and_capture = {{{"rel", "self"}, {"href", "https://api/self"}},
                           {{"rel", "capture"}, {"href", "https://api/capture"}}};
  struct {
    TFakeReply order;
    std::string reply_start;  // whole reply for refusals
  } cases[] = {
      {TFakeReply(201, OrderAnswer(self_and_capture).dump()), no_link},
      {TFakeReply(201, OrderAnswer(Json::array({Json{{"rel", "APPROVE"}, {"href", kApproveUrl}}})).dump()), no_link},
      {TFakeReply(201, OrderAnswer(Json::array({"approve", {{"rel", "approve"}, {"href", 7}}})).dump()), no_link},
      {TFakeReply(201, Json{{"links", Json::array({Json{{"rel", "approve"}, {"href", kApproveUrl}}})}}.dump()), no_link},
      {TFakeReply(500, "upstream failure", "text/plain"), no_link},
      // The first approve link wins, whatever the HTTP status says.
      {TFakeReply(422, OrderAnswer(Json::array(
                                {"junk",
                                 {{"rel", "approve"}, {"href", "https://first.example/a"}},
                                 {{"rel", "approve"}, {"href", "https://second.example/b"}}}))
                           .dump()),
       R"({"ok":true,"orderId":"5O190127TN364715T","approve_url":"https://first.example/a")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order.body);
    paypal_.Script("POST", "/live/v2/checkout/orders", c.order);
    auto answer = Send("POST", kCreate, R"({"amountUsd":5})");
    if (c.reply_start == no_link) {
      EXPECT_EQ(answer.status, 502);
      EXPECT_EQ(answer.body, no_link);
    } else {
      EXPECT_EQ(answer.status, 200);
      // rfind(start, 0) == 0 checks that the body begins with reply_start.
      EXPECT_EQ(answer.body.rfind(c.reply_start, 0), 0u) << answer.body;
    }
  }
}

TEST_F(PaypalRoutesTest, OpenBrowserOpensOnlyAcceptableLinksAndRepliesTheSame) {
  // OpenedUrls accumulates over the whole test. After the second call it must still hold only the
  // first link.
  Send("POST", kCreate, R"({"amountUsd":5,"openBrowser":true})");
  EXPECT_EQ(app_.OpenedUrls(), std::vector<std::string>{kApproveUrl});
  paypal_.Script("POST", "/live/v2/checkout/orders",
                 TFakeReply(201, OrderAnswer(Json::array({Json{{"rel", "approve"}, {"href", "javascript:alert(1)"}}})).dump()));
  auto answer = Send("POST", kCreate, R"({"amountUsd":5,"openBrowser":true})");
  EXPECT_EQ(answer.status, 200);
  // The javascript: link is still returned in the reply, but it is not opened.
  EXPECT_NE(answer.body.find(R"x("approve_url":"javascript:alert(1)")x"), std::string::npos);
  EXPECT_EQ(app_.OpenedUrls().size(), 1u);
}

TEST_F(PaypalRoutesTest, VerifyCapturesApprovedOrdersAndPaysOnlyOnCompleted) {
  // reference echoes the order id exactly as the query carried it.
  auto reply = [](const char* paid, const char* status) {
    return std::string(R"({"ok":true,"paid":)") + paid + R"(,"status":")" + status +
           R"(","reference":"5O1%2FX"})";
  };
  struct {
    TFakeReply order;
    std::optional<TFakeReply> capture;
    std::string reply;
    bool captured;
  } cases[] = {
      {TFakeReply(200, R"({"id":"5O1","status":"CREATED"})"), {}, reply("false", "created"), false},
      {TFakeReply(200, R"({"status":"completed"})"), {}, reply("true", "completed"), false},
      {TFakeReply(200, R"({"status":"APPROVED"})"), TFakeReply(201, R"({"status":"COMPLETED"})"),
       reply("true", "completed"), true},
      {TFakeReply(200, R"({"status":"approved"})"), TFakeReply(422, R"({"name":"UNPROCESSABLE_ENTITY"})"),
       reply("false", "approved"), true},
      {TFakeReply(200, R"({"status":"APPROVED"})"), TFakeReply(502, "bad gateway", "text/plain"),
       reply("false", "approved"), true},
      {TFakeReply(200, R"({"status":"APPROVED"})"), TFakeReply(201, R"({"status":"DECLINED"})"),
       reply("false", "declined"), true},
      {TFakeReply(200, R"({"id":"5O1"})"), {}, reply("false", "pending"), false},
      {TFakeReply(404, "<html>not found</html>", "text/html"), {}, reply("false", "pending"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order.body);
    paypal_.Script("GET", "/live/v2/checkout/orders/5O1%2FX", c.order);
    // The capture is scripted for every case, with a 500 where none is expected. The request count
    // then shows whether it was called.
    paypal_.Script("POST", "/live/v2/checkout/orders/5O1%2FX/capture",
                   c.capture.value_or(TFakeReply(500, "")));
    // Query values are taken as sent: "%2F" is part of the order id and encoded again.
    auto answer = Send("GET", std::string(kVerify) + "?orderId=5O1%2FX");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, c.reply);
    auto requests = paypal_.Requests();
    // Request 0 is always the token call, 1 the order lookup, and 2 the capture when an approved
    // order is captured.
    ASSERT_EQ(requests.size(), c.captured ? 3u : 2u);
    EXPECT_EQ(requests[1].method, "GET");
    // The % of "%2F" is encoded again as %25, giving "%252F" in the target.
    EXPECT_EQ(requests[1].target, "/live/v2/checkout/orders/5O1%252FX");
    EXPECT_EQ(requests[1].Header("Authorization"), std::string("Bearer ") + kToken);
    EXPECT_EQ(requests[1].Header("Accept"), "application/json");
    if (!c.captured) continue;
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].target, "/live/v2/checkout/orders/5O1%252FX/capture");
    // The capture is posted with an empty JSON object as its body.
    EXPECT_EQ(requests[2].body, "{}");
    EXPECT_EQ(requests[2].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[2].Header("Authorization"), std::string("Bearer ") + kToken);
  }
}

TEST_F(PaypalRoutesTest, VerifyRefusalsComeBeforeAnyCall) {
  // An empty orderId is refused with 422.
  auto answer = Send("GET", std::string(kVerify) + "?orderId=");
  EXPECT_EQ(answer.status, 422);
  EXPECT_EQ(answer.body, R"({"ok":false,"paid":false,"error":"Missing orderId."})");
  app_.WriteIntegrations({{"paypalClientId", kClientId}});
  // With a client id but no secret, verify answers 200 with ok false, unlike create's 422. Neither
  // call reaches PayPal.
  answer = Send("GET", std::string(kVerify) + "?orderId=5O1");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body,
            R"({"ok":false,"paid":false,"error":"Merchant PayPal credentials not configured."})");
  EXPECT_TRUE(paypal_.Requests().empty());
}

TEST(PaypalUnreachableTest, TokenCallWithoutAnswer) {
  // A base where nothing listens makes the token call fail to connect. Create answers 502, and
  // verify still answers pending.
  TPaymentServer app(testing::ClosedLocalBase());
  app.WriteIntegrations({{"paypalClientId", kClientId}, {"paypalClientSecret", kClientSecret}});
  auto create = app.Post(kCreate, R"({"amountUsd":5})");
  EXPECT_EQ(create.status, 502);
  EXPECT_EQ(create.body, R"({"ok":false,"error":"Could not connect to PayPal OAuth2 server."})");
  EXPECT_EQ(app.Get(std::string(kVerify) + "?orderId=5O1").body, kPending);
}

}  // namespace
}  // namespace tavora
