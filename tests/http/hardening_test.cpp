// What a hostile LAN neighbour or a busy Saturday would try, through the real server: ending the
// program, large bodies before sign-in, PIN guesses in parallel, opening links on the shop's PC,
// quantities that are not quantities, texts without end, and a customer save holding up the shop.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/salon_server.h"
#include "common/json_read.h"
#include "suite/access/pin_hash.h"
#include "suite/access/rbac_config.h"
#include "suite/sign_in_throttle.h"
#include "support/json_post.h"
#include "support/salon_fixture.h"
#include "support/staff_accounts.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::RawExchange;
using testing::SignInAs;
using testing::TPostAnswer;
using testing::TRunningServer;
using testing::WriteStaffAccounts;

// The exact body every gated route returns to a caller who is not signed in once staff accounts
// exist; the tests compare whole answer bodies against it.
const char* const kSignInRequired =
    R"({"ok":false,"rbacRequired":true,"error":"Please sign in with your staff account to perform this action."})";

// Builds only the head of a raw POST. length_or_chunked is one header line without its CR LF,
// while extra must end with its own CR LF. Connection: close lets RawExchange read until the
// server closes.
std::string PostHead(const std::string& target, const std::string& length_or_chunked,
                     const std::string& extra = "") {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
         length_or_chunked + "\r\n" + extra + "Connection: close\r\n\r\n";
}

int StatusOf(const std::string& answer) {
  // The status code begins after the 9 characters "HTTP/1.1 ", so "HTTP/1.1 401 Unauthorized"
  // gives 401. An answer of 12 bytes or fewer, such as the empty one from a dropped connection,
  // gives 0.
  return answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0;
}

std::string BodyOf(const std::string& answer) {
  const size_t end = answer.find("\r\n\r\n");
  // Returns everything after the blank line that ends the head, and an empty text if no complete
  // head arrived.
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

TPostAnswer PostWithToken(TRunningServer& server, const std::string& path, const Json& body,
                          const std::string& token) {
  // The token travels in the X-Tavora-Token header rather than in the body, so the server can
  // check it before reading the body. A failed connection gives a default TPostAnswer.
  auto res = server.Client().Post(path.c_str(), {{"X-Tavora-Token", token}}, body.dump(),
                                  "application/json");
  return res ? TPostAnswer{res->status, res->body} : TPostAnswer{};
}

TEST(HardeningTest, ARestartWithNoUpdateWaitingIsRefusedAndTheTillKeepsServing) {
  TRunningServer server;
  auto answer = PostJson(server, "/api/tavora/restart-update", "{}");
  EXPECT_EQ(answer.status, 409);
  EXPECT_EQ(answer.body, R"({"ok":false,"error":"No update is waiting to be installed."})");
  // The server still answers after the refusal, so the refused restart did not end the program.
  EXPECT_EQ(server.Client().Get("/api/state")->status, 200);

  WriteStaffAccounts(server);
  // With accounts written, the route needs a signed-in caller, and a cashier is refused with 403
  // rather than the sign-in message.
  EXPECT_EQ(PostJson(server, "/api/tavora/restart-update", "{}").body, kSignInRequired);
  const std::string cashier = SignInAs(server, "usr-cashier");
  auto refused = PostJson(server, "/api/tavora/restart-update",
                          Json{{"_tvrToken", cashier}}.dump());
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(server.Client().Get("/api/state")->status, 401);  // still serving, still gated
}

TEST(HardeningTest, LargeBodiesAreReadOnlyFromASignedInCaller) {
  TRunningServer server;
  WriteStaffAccounts(server);
  const int port = server.Port();
  const std::string admin = SignInAs(server, "usr-admin");
  ASSERT_FALSE(admin.empty());

  // Refused on their heads alone: not a byte of the bodies is sent.
  const std::pair<const char*, const char*> heads[] = {
      {"/api/tavora/backup/restore", "Content-Length: 300000000"},
      {"/api/sale", "Content-Length: 2000000"}};
  // Each declared length is above what a caller who is not signed in may send. Only the head goes
  // out, so an answer can only come from a server that refused without waiting for the body.
  for (const auto& [target, length] : heads) {
    SCOPED_TRACE(target);
    const std::string answer = RawExchange(port, PostHead(target, length));
    EXPECT_EQ(StatusOf(answer), 401) << answer;
    EXPECT_EQ(BodyOf(answer), kSignInRequired);
  }
  // A body sent in chunks is read no further than an unchecked caller may send: 1 MiB, then 16
  // bytes past it (sent no further, so no unread bytes make the server's close a reset that
  // would drop its answer).
  std::string chunked;
  // Sixteen chunks whose hex size line "10000" means 65536 bytes add up to 16 × 65536 = 1048576
  // bytes, exactly 1 MiB.
  for (int i = 0; i < 16; ++i) chunked += "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
  // One more chunk of hex 10, that is 16 bytes, takes the body just past 1 MiB. No closing zero
  // chunk follows.
  chunked += "10\r\n" + std::string(16, ' ') + "\r\n";
  const std::string answer =
      RawExchange(port, PostHead("/api/sale", "Transfer-Encoding: chunked"), chunked);
  EXPECT_EQ(StatusOf(answer), 401) << answer.substr(0, 200);
  // A token inside a large body cannot be looked at before the body is read: a client that
  // waits for "100 Continue" is refused without sending the body that holds it.
  const std::string padded =
      Json{{"_tvrToken", admin}, {"notes", std::string(1200000, 'x')}}.dump();
  // Only the head with Expect: 100-continue is sent. The server must answer 401 instead of 100
  // Continue, because the token it would need is still inside the unsent body.
  const std::string waited = RawExchange(
      port, PostHead("/api/sale", "Content-Length: " + std::to_string(padded.size()),
                     "Expect: 100-continue\r\n"));
  EXPECT_EQ(StatusOf(waited), 401) << waited.substr(0, 200);

  // The header's token lets the restore body in: it is read, and refused for what it holds.
  for (int times = 0; times < 2; ++times) {
    // Here the token is in the header, so the body is read and then refused with 422 for its
    // undecodable data. Sending it twice shows that the same answer comes back each time.
    auto restore = PostWithToken(server, "/api/tavora/backup/restore",
                                 {{"passphrase", "pass1234"}, {"dataBase64", "QUJDR"}}, admin);
    EXPECT_EQ(restore.status, 422);
    EXPECT_EQ(restore.body,
              R"({"ok":false,"error":"Uploaded backup file could not be decoded."})");
  }
  // The token can also come as the _tvr_tok query parameter. The truncated JSON is then read and
  // refused as not JSON with 400, after access has passed.
  auto not_json = server.Client().Post("/api/tavora/backup/restore?_tvr_tok=" + admin,
                                       R"({"passphrase":)", "application/json");
  ASSERT_TRUE(not_json);
  EXPECT_EQ(not_json->status, 400);
  EXPECT_EQ(not_json->body, R"({"ok":false,"error":"The request body is not valid JSON."})");
}

TEST(HardeningTest, ParallelPinGuessesCheckAtMostFiveThenAllWait) {
  TRunningServer server;
  WriteStaffAccounts(server);
  // Dumping and parsing the stored RBAC config gives a copy that can be edited.
  Json config = ParseJsonOrDiscarded(
      server.Server().Manager().LoadJsonStore(TStore::Rbac).dump());
  for (Json& user : config["users"])
    if (user["id"] == "usr-cashier") user["pinHash"] = StorablePinHash(kAppSlug, "usr-cashier", "1357");
  server.Server().Manager().SaveJsonStore(TStore::Rbac, config);

  constexpr int kGuesses = 24;
  // All the threads wait on one shared future and send together. More than kMaxFailures answers of
  // 401 would mean parallel failures were checked before being counted.
  std::promise<void> go;
  std::shared_future<void> started = go.get_future().share();
  std::vector<std::future<int>> guesses;
  for (int i = 0; i < kGuesses; ++i)
    guesses.push_back(std::async(std::launch::async, [&server, started] {
      started.wait();
      auto res = server.Client().Post("/api/tavora/rbac/login",
                                      R"({"userId":"usr-cashier","pin":"0000"})",
                                      "application/json");
      // 0 marks a request that got no answer, which fails both counts below.
      return res ? res->status : 0;
    }));
  go.set_value();
  std::map<int, int> statuses;
  for (auto& guess : guesses) ++statuses[guess.get()];
  // Exactly kMaxFailures wrong PINs were checked and answered 401; every other guess was turned
  // away with 429.
  EXPECT_EQ(statuses[401], TSignInThrottle::kMaxFailures);
  EXPECT_EQ(statuses[429], kGuesses - TSignInThrottle::kMaxFailures);
  auto right = PostJson(server, "/api/tavora/rbac/login", R"({"userId":"usr-cashier","pin":"1357"})");
  // Once the throttle holds, even the right PIN gets 429.
  EXPECT_EQ(right.status, 429);
}

TEST(HardeningTest, LinksOpenOnTheShopsPcOnlyForStaffAndFiveAMinute) {
  TRunningServer server;
  const std::string link = R"({"url":"https://example.com/"})";
  // With no staff accounts the route is open. Five links go through, and the sixth is refused by
  // the per-minute limit.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PostJson(server, "/api/tavora/open-url", link).status, 200);
  auto sixth = PostJson(server, "/api/tavora/open-url", link);
  EXPECT_EQ(sixth.status, 429);
  EXPECT_EQ(sixth.body, R"({"ok":false,"error":"Too many links opened. Try again in a minute."})");

  WriteStaffAccounts(server);
  // After accounts exist, the answer is the sign-in message and not 429, even though the limit is
  // spent, so access is checked before the link limit.
  EXPECT_EQ(PostJson(server, "/api/tavora/open-url", link).body, kSignInRequired);
}

TEST(HardeningTest, QuantitiesThatAreNotWholeNumbersAreRefused) {
  TRunningServer server;
  const int service = testing::AddService(server.Store(), "CUT", "Cut", "Hair", 500);
  const int product = testing::AddProduct(server.Store(), "OIL", "Oil", 300, 10);
  // Each case holds the sale's item members with S and P marking where the ids go, the expected
  // status, and the exact error text, or null when the sale should go through.
  struct Case {
    std::string lines;
    int status;
    const char* error;
  } cases[] = {
      {R"("services":[{"serviceId":S,"qty":"NaN"}])", 400, "Service quantity is not a valid quantity."},
      {R"("services":[{"serviceId":S,"qty":"two"}])", 400, "Service quantity is not a valid quantity."},
      {R"("services":[{"serviceId":S,"qty":1.5}])", 400, "Service quantity is not a valid quantity."},
      {R"("services":[{"serviceId":S,"qty":-1}])", 400, "Service quantity is not a valid quantity."},
      {R"("services":[{"serviceId":S,"qty":true}])", 400, "Service quantity is not a valid quantity."},
      {R"("services":[{"serviceId":S}],"products":[{"productId":P,"qty":"1e400"}])", 400,
       "Product quantity is not a valid quantity."},
      {R"("services":[{"serviceId":S}],"products":[{"productId":P,"qty":-2}])", 400,
       "Product quantity is not a valid quantity."},
      {R"("serviceId":S,"serviceQty":"NaN")", 400, "Service quantity is not a valid quantity."},
      {R"("services":[{"serviceId":S,"qty":"2"}])", 200, nullptr},  // a number sent as text
      {R"("services":[{"serviceId":S,"qty":0}])", 200, nullptr},    // 0 keeps its meaning
      {R"("services":[{"serviceId":S}])", 200, nullptr},
  };
  int sold = 0;
  for (Case& c : cases) {
    std::string lines = c.lines;
    // Replaces every ":S" with the created service's id; the ":P" loop below does the same for the
    // product.
    for (size_t at; (at = lines.find(":S")) != std::string::npos;)
      lines.replace(at, 2, ":" + std::to_string(service));
    for (size_t at; (at = lines.find(":P")) != std::string::npos;)
      lines.replace(at, 2, ":" + std::to_string(product));
    SCOPED_TRACE(lines);
    // A cash amount of 5000 covers any of the accepted sales here.
    auto answer = PostJson(server, "/api/sale",
                           "{" + lines + R"(,"paymentMethod":"Cash","cashAmountKES":5000})");
    EXPECT_EQ(answer.status, c.status) << answer.body;
    if (c.error) {
      EXPECT_EQ(answer.body, std::string(R"({"ok":false,"error":")") + c.error + "\"}");
    }
    if (c.status == 200) ++sold;
  }
  // Only the accepted sales were stored: the quantity "2" case plus the two single-cut cases.
  EXPECT_EQ(server.Store().QueryInt("SELECT COUNT(*) FROM sales;"), sold);
  // The expected 2000 is two cuts at 500 from qty "2", plus 500 each for qty 0 and for a missing
  // qty. So qty 0 was recorded at the price of one cut.
  EXPECT_EQ(server.Store().QueryInt("SELECT CAST(SUM(total_amount_kes) AS INTEGER) FROM sales;"),
            500 * 2 + 500 + 500);
}

TEST(HardeningTest, SuiteTextsAreKeptWithinTheirLimits) {
  TRunningServer server;
  struct Case {
    // Each case sends one field just past its limit to a suite route and expects a 422 with the
    // field's message.
    const char* path;
    Json body;
    const char* error;
  } cases[] = {
      {"/api/tavora/integrations",
       {{"paystackPublicKey", std::string(201, 'k')}},
       "Paystack public key is too long (at most 200 characters)."},
      {"/api/tavora/integrations",
       {{"smsProviderConfig", {{"apiKey", std::string(2000, 'k')}}}},
       "SMS provider settings is too long (at most 2000 characters)."},
      {"/api/tavora/support-ticket",
       {{"name", "Amina"}, {"phone", "0712"}, {"message", std::string(2001, 'm')}},
       "Message is too long (at most 2000 characters)."},
      {"/api/tavora/backup/config",
       {{"networkFolder", std::string(201, 'f')}},
       "Drive folder is too long (at most 200 characters)."},
  };
  // Every case must be refused with 422 and its own message; the checks after the loop then
  // confirm nothing was kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto answer = PostJson(server, c.path, c.body.dump());
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.body, std::string(R"({"ok":false,"error":")") + c.error + "\"}");
  }
  // Nothing from the refused saves was kept: there is no Paystack key and no support ticket.
  const Json stored = server.Server().Manager().LoadJsonStore(TStore::Integrations);
  EXPECT_EQ(JsonTextOr(stored, "paystackPublicKey", ""), "");
  EXPECT_TRUE(server.Server().Manager().LoadJsonStore(TStore::Tickets).empty());
}

// A suite save in progress (its store's lock held here) holds up no other route.
TEST(HardeningTest, AProfileSaveHoldsUpNoOtherRoute) {
  TRunningServer server;
  WriteStaffAccounts(server);
  const std::string admin = SignInAs(server, "usr-admin");
  std::future<int> save;
  {
    // The hold lasts until the end of the block. The profile save blocks inside its route, and
    // every request in the block must still finish. Any route taking the Business lock would make
    // the test hang here.
    TStoreHold saving = server.Server().Manager().Stores().Hold({TStore::Business});
    // save is declared outside the block, so its future is not destroyed while the hold is still
    // held. Destroying it there would wait on the blocked save and never finish.
    save = std::async(std::launch::async, [&server, &admin] {
      return PostJson(server, "/api/tavora/business-profile",
                      Json{{"businessName", "Glow"}, {"_tvrToken", admin}}.dump())
          .status;
    });
    EXPECT_EQ(server.Client().Get(("/api/state?_tvr_tok=" + admin).c_str())->status, 200);
    EXPECT_EQ(server.Client().Get("/api/tavora/rbac/config")->status, 200);
    EXPECT_EQ(server.Client().Get(("/api/tavora/customers?_tvr_tok=" + admin).c_str())->status,
              200);
    EXPECT_EQ(PostJson(server, "/api/tavora/customers",
                       Json{{"name", "Wanjiru"}, {"_tvrToken", admin}}.dump())
                  .status,
              200);
    EXPECT_EQ(PostJson(server, "/api/tavora/integrations",
                       Json{{"simNetwork", "Safaricom"}, {"_tvrToken", admin}}.dump())
                  .status,
              200);
  }
  // Once the hold is released at the end of the block, the waiting save completes with 200.
  EXPECT_EQ(save.get(), 200);
}

}  // namespace
}  // namespace tavora
