// The Paystack charge and verify routes through the real server, against a stand-in Paystack
// that records every request.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <thread>

#include "common/json_read.h"
#include "fakes/fake_http_server.h"
#include "support/payment_server.h"

namespace tavora {
namespace {

using testing::TFakeHttpServer;
using testing::TFakeReply;
using testing::TPaymentServer;
using testing::TRecordedRequest;

const char* const kCharge = "/api/tavora/customer-paystack/charge";
const char* const kVerify = "/api/tavora/customer-paystack/verify";
// Written into the integrations by SetUp; Charge asserts it never appears in a reply body, and the
// request checks expect it after "Bearer " in the Authorization header.
const char* const kSecretKey = "sk_test_4f1c0ffee";
// The exact verify reply when Paystack's answer holds no readable transaction data: a 404 refusal,
// a non-object data member, an HTML page, or no answer at all.
const char* const kPending = R"({"ok":true,"paid":false,"status":"pending"})";
// The single 502 body for every charge that ends without a checkout link, so no Paystack message,
// including one that quotes the key, reaches the customer.
const char* const kRejected =
    R"({"ok":false,"error":"Paystack rejected customer charge initiation. Check your Merchant Paystack Secret Key and currency."})";
// ScriptLink returns this as authorization_url, and LinkReply expects the app to pass it back
// unchanged.
const char* const kCheckoutUrl = "https://checkout.paystack.com/0peioxfhpn";

// Pulls the app's generated reference out of a reply: "MERCH_", 14 digits, "_" and 3 digits, 24
// characters in all. It returns an empty string when none is found, so later exact comparisons
// fail instead of throwing.
std::string ReferenceIn(const std::string& reply) {
  std::smatch match;
  // Static, so the pattern is compiled once and shared by every call.
  static const std::regex pattern(R"re("reference":"(MERCH_\d{14}_\d{3})")re");
  return std::regex_search(reply, match, pattern) ? match[1].str() : "";
}

// Builds the exact prompt reply byte for byte. The amount is passed as already formatted text
// because the reply prints it unquoted with two decimals, e.g. "1250.50".
std::string PromptReply(const std::string& reference, const std::string& phone,
                        const std::string& amount) {
  return R"({"ok":true,"reference":")" + reference + R"(","phone":")" + phone +
         R"(","amount":)" + amount + R"(,"message":"M-Pesa STK prompt sent to customer ()" +
         phone + R"(). Watching for confirmation..."})";
}

// The exact checkout-link reply. It carries the reference the app generated, not the "ignored" one
// in Paystack's answer.
std::string LinkReply(const std::string& reference) {
  return R"({"ok":true,"fallback_checkout":true,"reference":")" + reference +
         R"(","authorization_url":")" + kCheckoutUrl +
         R"(","message":"Paystack checkout link ready. Watching live for customer payment confirmation..."})";
}

// Turns each recorded request into "METHOD path", so the whole sequence of Paystack calls, order
// included, compares as one vector.
std::vector<std::string> Paths(const std::vector<TRecordedRequest>& requests) {
  std::vector<std::string> paths;
  for (const auto& request : requests) paths.push_back(request.method + " " + request.path);
  return paths;
}

class PaystackRoutesTest : public ::testing::Test {
 protected:
  // Each fixture test starts with a configured key; tests that vary the settings overwrite them in
  // each pass.
  void SetUp() override { app_.WriteIntegrations({{"paystackSecretKey", kSecretKey}}); }

  // Scripts a successful initialize answer. Its data.reference is deliberately different so the
  // tests can show the app keeps its own reference.
  void ScriptLink(int status = 200) {
    paystack_.Script("POST", "/transaction/initialize",
                     TFakeReply(status, Json{{"status", true},
                                             {"message", "Authorization URL created"},
                                             {"data", {{"authorization_url", kCheckoutUrl},
                                                       {"reference", "ignored"}}}}
                                            .dump()));
  }
  // Posts a charge, checks that the secret key stays out of the reply, and keeps the requests.
  TPaymentServer::TAnswer Charge(const Json& body) {
    // Clearing first leaves only this charge's calls in Requests(), so SentBody(0) is always this
    // charge's first Paystack call.
    paystack_.ClearRequests();
    auto answer = app_.Post(kCharge, body.dump());
    EXPECT_EQ(answer.body.find(kSecretKey), std::string::npos);
    return answer;
  }
  // at() throws when fewer requests were recorded, failing the test rather than reading past the
  // end.
  Json SentBody(size_t index) { return Json::parse(paystack_.Requests().at(index).body); }

  // Declared before app_ because members initialize in declaration order and app_ is built from
  // paystack_'s base URL.
  TFakeHttpServer paystack_;
  TPaymentServer app_{paystack_.BaseUrl()};
};

TEST_F(PaystackRoutesTest, MpesaPromptCarriesTheExactChargeAndRepliesWithItsText) {
  paystack_.Script("POST", "/charge",
                   TFakeReply(200, R"({"status":true,"data":{"status":"send_otp"}})"));
  // The padding in every field must be trimmed. The local number "0712 345 678" loses its spaces
  // and becomes +254712345678, while the email keeps its upper-case letters.
  auto answer = Charge({{"amount", 1250.5},
                        {"phone", " 0712 345 678 "},
                        {"email", " Jane@Example.com "},
                        {"description", " Braids and oil "}});
  const std::string reference = ReferenceIn(answer.body);
  // ASSERT, so a missing reference stops the test before the exact-body comparisons that need it.
  ASSERT_EQ(reference.size(), 24u) << answer.body;
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, PromptReply(reference, "+254712345678", "1250.50"));

  auto requests = paystack_.Requests();
  // A data status of "send_otp" still counts as accepted, so no initialize call follows.
  ASSERT_EQ(Paths(requests), std::vector<std::string>{"POST /charge"});
  EXPECT_EQ(requests[0].Header("Authorization"), std::string("Bearer ") + kSecretKey);
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].Header("Accept"), "application/json");
  // The exact body pins the key order, the cents (1250.5 becomes 125050), the KES default, the
  // provider and the app slug in the metadata.
  EXPECT_EQ(requests[0].body,
            R"({"email":"Jane@Example.com","amount":125050,"currency":"KES","reference":")" +
                reference +
                R"(","mobile_money":{"phone":"+254712345678","provider":"mpesa"},"metadata":{"description":"Braids and oil","app_slug":")" +
                app_.Server().Server().Manager().AppSlug() + R"("}})");
}

TEST_F(PaystackRoutesTest, RefusalsComeBeforeAnyCallInTheirOrder) {
  const std::string missing_key =
      R"({"ok":false,"error":"Configure your Merchant Paystack Secret Key (sk_live_... or sk_test_...) in Paystack & Bulk SMS settings first."})";
  const std::string no_amount = R"({"ok":false,"error":"Enter a payment amount greater than zero."})";
  const std::string too_large = R"({"ok":false,"error":"Payment amount is too large."})";
  // Each case replaces the stored settings, posts its body and expects a 422 with the exact text
  // and no Paystack call. Charge clears the requests in each pass, so every emptiness check covers
  // one case only.
  struct {
    Json settings;
    Json body;
    std::string reply;
  } cases[] = {
      {{}, {{"amount", 100}, {"phone", "0712345678"}}, missing_key},
      {{{"paystackSecretKey", "   "}}, {{"amount", 0}}, missing_key},  // the key is checked first
      {{{"paystackSecretKey", kSecretKey}}, {{"amount", 0}}, no_amount},
      {{{"paystackSecretKey", kSecretKey}}, {{"amount", -5}}, no_amount},
      {{{"paystackSecretKey", kSecretKey}}, {{"amount", "100"}}, no_amount},  // not a number
      {{{"paystackSecretKey", kSecretKey}}, {{"phone", "0712345678"}}, no_amount},
      // Beyond 2^53 cents no JSON reader on the way keeps the amount exact.
      {{{"paystackSecretKey", kSecretKey}}, {{"amount", 1e14}}, too_large},
      {{{"paystackSecretKey", kSecretKey}}, {{"amount", 1e300}}, too_large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.dump() + " " + c.body.dump());
    app_.WriteIntegrations(c.settings);
    auto answer = Charge(c.body);
    // Refusals of the request itself are 422; failures at Paystack are answered with 502 instead.
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.body, c.reply);
    EXPECT_TRUE(paystack_.Requests().empty());
  }
}

TEST_F(PaystackRoutesTest, AmountsGoInTheSmallestUnitRoundedHalfToEven) {
  paystack_.Script("POST", "/charge", TFakeReply(200, R"({"status":true})"));
  // "sent" is the integer cent amount in the Paystack body, and "shown" is the two-decimal text in
  // the app's reply. 0.125 is a tie that goes to the even 12. 9e13 gives 9e15 cents, still under
  // 2^53 (about 9.007e15), unlike the refused 1e14.
  struct {
    double amount;
    long long sent;
    const char* shown;
  } cases[] = {{19.99, 1999, "19.99"},       {0.125, 12, "0.12"},     {1250.5, 125050, "1250.50"},
               {12.345, 1234, "12.35"},      {100, 10000, "100.00"},  {9e13, 9000000000000000, "90000000000000.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    auto answer = Charge({{"amount", c.amount}, {"phone", "0712345678"}});
    EXPECT_EQ(answer.status, 200);
    // Matching "amount": together with the value and a trailing comma pins the check to the
    // reply's amount field.
    EXPECT_NE(answer.body.find(std::string(R"("amount":)") + c.shown + ","), std::string::npos)
        << answer.body;
    EXPECT_EQ(SentBody(0)["amount"], c.sent);
  }
}

TEST_F(PaystackRoutesTest, PhoneEmailDescriptionAndHostedOnlyChooseWhatIsSent) {
  paystack_.Script("POST", "/charge", TFakeReply(200, R"({"status":true})"));
  ScriptLink();
  // The description expected when the body gives none or gives a non-string such as 7. A blank
  // string is different: it is sent as "".
  const std::string app_default = app_.Server().Server().Manager().AppName() + " Customer Payment";
  struct {
    Json body;
    std::vector<std::string> calls;
    std::string phone;  // sent to the M-Pesa charge
    std::string email;
    std::string description;  // in the charge's metadata
  } cases[] = {
      {{{"phone", "+254 712-345-678"}, {"email", "a@b.co"}},
       {"POST /charge"}, "+254712345678", "a@b.co", app_default},
      {{{"phone", "0712345678"}, {"email", "no address"}, {"description", 7}},
       {"POST /charge"}, "+254712345678", "walk-in@example.com", app_default},
      {{{"phone", "0712345678"}, {"description", "   "}},
       {"POST /charge"}, "+254712345678", "walk-in@example.com", ""},
      // No digits: straight to the checkout link.
      {{{"phone", "ask at the desk"}, {"email", "x@y.z"}},
       {"POST /transaction/initialize"}, "", "x@y.z", ""},
      // The checkout link was asked for: no prompt, even with a good phone.
      {{{"phone", "0712345678"}, {"hostedOnly", true}},
       {"POST /transaction/initialize"}, "", "walk-in@example.com", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    // Every case charges 500, added here so the table holds only what varies; "500.00" in the
    // prompt reply follows from it.
    c.body["amount"] = 500;
    auto answer = Charge(c.body);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(Paths(paystack_.Requests()), c.calls);
    // Every case makes exactly one call, so index 0 is checked for the email on both paths.
    Json sent = SentBody(0);
    EXPECT_EQ(sent["email"], c.email);
    // Only the /charge body carries mobile_money and metadata; on the link path the exact reply is
    // the check.
    if (c.calls[0] == "POST /charge") {
      EXPECT_EQ(sent["mobile_money"]["phone"], c.phone);
      EXPECT_EQ(sent["metadata"]["description"], c.description);
      EXPECT_EQ(answer.body, PromptReply(ReferenceIn(answer.body), c.phone, "500.00"));
    } else {
      EXPECT_EQ(answer.body, LinkReply(ReferenceIn(answer.body)));
    }
  }
}

TEST_F(PaystackRoutesTest, CurrencyIsTheStoredOneUpperCasedOrKes) {
  paystack_.Script("POST", "/charge", TFakeReply(200, R"({"status":true})"));
  struct {
    // A null entry means the paystackCurrency setting is not written at all.
    Json currency;  // null: absent
    // An empty string, an absent setting and the non-string 5 all fall back to KES; other values
    // are trimmed and upper-cased.
    const char* sent;
  } cases[] = {{"kes", "KES"}, {" usd ", "USD"}, {"", "KES"}, {nullptr, "KES"}, {5, "KES"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.currency.dump());
    Json settings{{"paystackSecretKey", kSecretKey}};
    if (!c.currency.is_null()) settings["paystackCurrency"] = c.currency;
    // Rewriting the whole settings object each pass keeps the key while dropping the previous
    // case's currency.
    app_.WriteIntegrations(settings);
    EXPECT_EQ(Charge({{"amount", 10}, {"phone", "0712345678"}}).status, 200);
    EXPECT_EQ(SentBody(0)["currency"], c.sent);
  }
}

TEST_F(PaystackRoutesTest, ChargeNotAcceptedFallsBackToTheLinkWithTheSameReference) {
  ScriptLink();
  // Only the answer's "status" member decides; the HTTP status never does.
  struct {
    TFakeReply charge;
    // True when the charge counts as accepted: only /charge is called. A 400 with "status":true is
    // accepted, while the string "true", an HTML page or an empty body fall back to the link.
    bool prompt;
  } cases[] = {
      {TFakeReply(200, R"({"status":true,"data":{"status":"pay_offline"}})"), true},
      {TFakeReply(400, R"({"status":true})"), true},
      {TFakeReply(200, R"({"status":false,"message":"Charge attempted: invalid phone"})"), false},
      {TFakeReply(200, R"({"status":"true"})"), false},
      {TFakeReply(502, "<html>Bad gateway</html>", "text/html"), false},
      {TFakeReply(404, ""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charge.body);
    // Re-scripting /charge replaces the previous pass's answer; the initialize answer from
    // ScriptLink stays in place.
    paystack_.Script("POST", "/charge", c.charge);
    auto answer = Charge({{"amount", 300}, {"phone", "0712345678"}, {"email", "m@n.co"}});
    const std::string reference = ReferenceIn(answer.body);
    EXPECT_EQ(answer.status, 200);
    // An accepted charge's reply body is not compared here; the prompt test covers it.
    if (c.prompt) {
      EXPECT_EQ(Paths(paystack_.Requests()), std::vector<std::string>{"POST /charge"});
      continue;
    }
    EXPECT_EQ(answer.body, LinkReply(reference));
    // Paystack's refusal message is not passed on to the customer.
    EXPECT_EQ(answer.body.find("invalid phone"), std::string::npos);
    auto requests = paystack_.Requests();
    ASSERT_EQ(Paths(requests),
              (std::vector<std::string>{"POST /charge", "POST /transaction/initialize"}));
    // The fallback reuses the reference already sent with the failed charge rather than generating
    // a new one.
    EXPECT_EQ(SentBody(0)["reference"], reference);
    // The initialize body holds only the email, the cents (300 becomes 30000), the currency and
    // the reference, with no phone or metadata.
    EXPECT_EQ(requests[1].body, R"({"email":"m@n.co","amount":30000,"currency":"KES","reference":")" +
                                    reference + R"("})");
    EXPECT_EQ(requests[1].Header("Authorization"), std::string("Bearer ") + kSecretKey);
  }
}

TEST_F(PaystackRoutesTest, CheckoutLinkNeedsAnAcceptedAnswerWithAnAddress) {
  struct {
    TFakeReply initialize;
    // True only when "status" is the boolean true and data.authorization_url is a string. The HTTP
    // 500 case shows the status code is ignored here as well.
    bool link;
  } cases[] = {
      {TFakeReply(500, Json{{"status", true}, {"data", {{"authorization_url", kCheckoutUrl}}}}.dump()),
       true},
      {TFakeReply(200, R"({"status":true,"data":{}})"), false},
      {TFakeReply(200, R"({"status":true,"data":{"authorization_url":5}})"), false},
      {TFakeReply(200, R"({"status":true,"authorization_url":"https://x.example"})"), false},
      {TFakeReply(401, R"({"status":false,"message":"Invalid key sk_test_4f1c0ffee"})"), false},
      {TFakeReply(200, "not json at all", "text/plain"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initialize.body);
    paystack_.Script("POST", "/transaction/initialize", c.initialize);
    // hostedOnly skips /charge, so the scripted initialize answer alone decides the outcome.
    auto answer = Charge({{"amount", 300}, {"hostedOnly", true}});
    if (c.link) {
      EXPECT_EQ(answer.status, 200);
      EXPECT_EQ(answer.body, LinkReply(ReferenceIn(answer.body)));
    } else {
      EXPECT_EQ(answer.status, 502);
      // The same text for every failure, so the 401 message that contains the key is never echoed.
      EXPECT_EQ(answer.body, kRejected);
    }
  }
}

TEST_F(PaystackRoutesTest, VerifyReadsTheAnswersDataAndNothingElse) {
  const std::string reference = "MERCH_20260314103000_512";
  const std::string path = "/transaction/verify/" + reference;
  // Builds the exact verify reply. The amount is the cents from data over 100 with two decimals,
  // and gateway is inserted already JSON-escaped.
  auto verified = [&](const char* paid, const char* status, const char* amount,
                      const char* gateway) {
    return std::string(R"({"ok":true,"paid":)") + paid + R"(,"status":")" + status +
           R"(","reference":")" + reference + R"(","amount":)" + amount +
           R"(,"gateway_response":")" + gateway + R"("})";
  };
  // The status is lower-cased, paid is true only for "success", a missing status becomes
  // "pending", and a non-integer amount such as 12.5 shows as 0.00. Without a data object the
  // reply is kPending; a missing top-level status or an HTTP 500 does not stop the data being
  // read.
  struct {
    TFakeReply provider;
    std::string reply;
  } cases[] = {
      {TFakeReply(200, R"({"status":true,"data":{"status":"success","amount":125050,"gateway_response":"Approved"}})"),
       verified("true", "success", "1250.50", "Approved")},
      {TFakeReply(200, R"({"status":true,"data":{"status":"Success","amount":1999}})"),
       verified("true", "success", "19.99", "")},
      {TFakeReply(200, R"({"status":true,"data":{"status":"ABANDONED","amount":500,"gateway_response":"The \"customer\" left"}})"),
       verified("false", "abandoned", "5.00", R"(The \"customer\" left)")},
      {TFakeReply(200, R"({"status":true,"data":{"amount":12.5}})"),
       verified("false", "pending", "0.00", "")},
      {TFakeReply(500, R"({"data":{"status":"success","amount":100}})"),
       verified("true", "success", "1.00", "")},
      {TFakeReply(404, R"({"status":false,"message":"Transaction reference not found"})"), kPending},
      {TFakeReply(200, R"({"status":true,"data":"success"})"), kPending},
      {TFakeReply(200, "<html>gateway timeout</html>", "text/html"), kPending},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider.body);
    paystack_.ClearRequests();
    paystack_.Script("GET", path, c.provider);
    // The reference travels in the query here; Paystack is called with it as the last segment of
    // /transaction/verify/.
    auto answer = app_.Get(std::string(kVerify) + "?reference=" + reference);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, c.reply);
    auto requests = paystack_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const TRecordedRequest& last = requests[0];
    EXPECT_EQ(last.method, "GET");
    // target is compared rather than path, so nothing may be appended as a query string.
    EXPECT_EQ(last.target, path);
    EXPECT_EQ(last.Header("Authorization"), std::string("Bearer ") + kSecretKey);
    EXPECT_EQ(last.Header("Accept"), "application/json");
    // A bodiless GET carries no Content-Type, unlike the charge calls.
    EXPECT_FALSE(last.HasHeader("Content-Type"));
  }
}

TEST_F(PaystackRoutesTest, VerifyKeepsTheQueryValueAsSentAndEncodesItIntoThePath) {
  // The app echoes the query value exactly as sent: %2F stays as text and + is not turned into a
  // space. The scripted path is the decoded form of the outgoing target.
  paystack_.Script("GET", "/transaction/verify/MERCH_1%2F2+x",
                   TFakeReply(200, R"({"data":{"status":"failed"}})"));
  auto answer = app_.Get(std::string(kVerify) + "?reference=MERCH_1%2F2+x");
  EXPECT_EQ(answer.body,
            R"({"ok":true,"paid":false,"status":"failed","reference":"MERCH_1%2F2+x","amount":0.00,"gateway_response":""})");
  ASSERT_EQ(paystack_.Requests().size(), 1u);
  // The value is percent-encoded as one path segment: % becomes %25 and + becomes %2B, so Paystack
  // receives the same text as a single segment.
  EXPECT_EQ(paystack_.Requests()[0].target, "/transaction/verify/MERCH_1%252F2%2Bx");
}

TEST_F(PaystackRoutesTest, VerifyRefusalsComeBeforeAnyCall) {
  struct {
    Json settings;
    const char* query;
    const char* reply;
  } cases[] = {
      {{{"paystackSecretKey", kSecretKey}}, "", R"({"ok":false,"paid":false,"error":"Missing reference."})"},
      {{{"paystackSecretKey", kSecretKey}}, "?reference=", R"({"ok":false,"paid":false,"error":"Missing reference."})"},
      {{}, "?reference=MERCH_1", R"({"ok":false,"paid":false,"error":"Merchant Paystack Secret Key not configured."})"},
  };
  // Nothing clears the requests between passes, so the single check after the loop covers every
  // case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    app_.WriteIntegrations(c.settings);
    auto answer = app_.Get(std::string(kVerify) + c.query);
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.body, c.reply);
  }
  EXPECT_TRUE(paystack_.Requests().empty());
}

TEST(PaystackUnreachableTest, ChargeAnswers502AndVerifyPending) {
  // With Paystack unreachable, the charge ends in the 502 rejection text, while verify still
  // answers 200 with kPending.
  TPaymentServer app(testing::ClosedLocalBase());
  app.WriteIntegrations({{"paystackSecretKey", kSecretKey}});
  auto charge = app.Post(kCharge, R"({"amount":20,"phone":"0712345678"})");
  EXPECT_EQ(charge.status, 502);
  EXPECT_EQ(charge.body, kRejected);
  auto verify = app.Get(std::string(kVerify) + "?reference=MERCH_1");
  EXPECT_EQ(verify.status, 200);
  EXPECT_EQ(verify.body, kPending);
}

// The manager lock is held only while the settings are read: while Paystack keeps a charge
// waiting, other routes (the customers, which take the same lock) still answer.
TEST(PaystackSlowProviderTest, AWaitingChargeDelaysNoOtherRoute) {
  // Held by pointer so it can be destroyed mid-test, which ends the held /charge answer.
  auto paystack = std::make_unique<TFakeHttpServer>();
  paystack->Script("POST", "/charge", TFakeReply(200, R"({"status":true})", "application/json", 30000));
  TPaymentServer app(paystack->BaseUrl());
  app.WriteIntegrations({{"paystackSecretKey", kSecretKey}});
  // Atomic because the charge thread writes the flag while the main thread reads it.
  std::atomic<bool> charge_answered{false};
  std::thread charge([&] {
    app.Post(kCharge, R"({"amount":20,"phone":"0712345678"})");
    charge_answered = true;
  });
  // Waiting for the recorded request shows the charge is already held at Paystack before the other
  // routes are tried.
  EXPECT_TRUE(paystack->WaitForRequests(1, std::chrono::seconds(10)));
  EXPECT_EQ(app.Post("/api/tavora/customers", R"({"name":"Waiting Room"})").status, 200);
  EXPECT_EQ(app.Get("/api/tavora/customers").status, 200);
  EXPECT_FALSE(charge_answered);  // still held by the stand-in
  paystack.reset();  // stopping the stand-in ends the wait
  // Joined before the end of the test so the thread, which captures app by reference, never
  // outlives it.
  charge.join();
  EXPECT_TRUE(charge_answered);
}

// A prompt the shop verified becomes a verified M-Pesa payment on the sale that names its
// reference, for exactly its amount; until then the closing sheet lists it.
TEST_F(PaystackRoutesTest, AVerifiedPromptIsClaimedByOneSaleOfExactlyItsAmount) {
  // Fixed so each scripted verify path and the sale's mpesaRef name the same payment.
  const std::string reference = "MERCH_20261216101500_321";
  auto verify = [&](const char* answer) {
    paystack_.Script("GET", "/transaction/verify/" + reference, TFakeReply(200, answer));
    return app_.Get(std::string(kVerify) + "?reference=" + reference);
  };
  // Not paid, paid in another currency, or an answer Paystack did not accept: nothing to claim.
  verify(R"({"status":true,"data":{"status":"pending","amount":150000}})");
  verify(R"({"status":true,"data":{"status":"success","amount":150000,"currency":"USD"}})");
  verify(R"({"status":false,"data":{"status":"success","amount":150000}})");
  auto closing = [&] { return app_.Get("/api/report-preview?type=closing").body; };
  // No accepted success has been seen yet, so the sheet reports nothing unclaimed.
  EXPECT_NE(closing().find("Every verified payment is on a sale."), std::string::npos);
  verify(R"({"status":true,"data":{"status":"success","amount":150000,"currency":"KES"}})");
  // Verified twice; one sale still claims it below and a second sale is refused.
  verify(R"({"status":true,"data":{"status":"success","amount":150000,"currency":"KES"}})");
  EXPECT_NE(closing().find(reference), std::string::npos);

  // The service costs 2000, the total the M-Pesa and cash amounts below must cover.
  ASSERT_EQ(app_.Post("/api/service", R"({"name":"Braids","price":2000})").status, 200);
  auto sell = [&](double mpesa, double cash) {
    return app_.Post("/api/sale", Json{{"services", {{{"serviceId", 1}}}},
                                       {"mpesaAmountKES", mpesa},
                                       {"cashAmountKES", cash},
                                       {"mpesaRef", reference}}
                                      .dump());
  };
  // 1000 plus 1000 covers the 2000 price, but the M-Pesa part differs from the verified 150000
  // cents (KES 1,500.00). The sale is refused and none is recorded.
  auto short_paid = sell(1000, 1000);
  EXPECT_EQ(short_paid.status, 400);
  EXPECT_EQ(short_paid.body,
            R"({"ok":false,"error":"The M-Pesa amount must equal the verified payment of KES 1,500.00."})");
  EXPECT_EQ(Json::parse(app_.Get("/api/state").body)["recentSales"].size(), 0u);

  // 1500 by M-Pesa plus 500 cash matches both the verified amount and the price.
  ASSERT_EQ(sell(1500, 500).status, 200);
  const Json sale = Json::parse(app_.Get("/api/state").body)["recentSales"][0];
  EXPECT_EQ(sale["mpesaVerified"], true);
  // The stored reference has its underscores removed.
  EXPECT_EQ(sale["mpesaRef"], "MERCH20261216101500321");
  const std::string sheet = closing();
  EXPECT_NE(sheet.find("M-Pesa (verified prompt): KES 1,500.00"), std::string::npos);
  EXPECT_NE(sheet.find("M-Pesa (typed code): KES 0.00"), std::string::npos);
  EXPECT_NE(sheet.find("Every verified payment is on a sale."), std::string::npos);
  // A second sale naming the same reference is refused by the duplicate check.
  EXPECT_NE(sell(1500, 500).body.find("DUPLICATE M-PESA REF SHIELD"), std::string::npos);
}

}  // namespace
}  // namespace tavora
