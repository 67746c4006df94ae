// Bodies sent to hurt the server: nested a million deep, larger than any route takes, texts
// too long to keep and numbers too large to sum. Each is refused and the server keeps serving.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "api/api_thread.h"
#include "http/route_table.h"
#include "support/json_post.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::RawExchange;
using testing::TRunningServer;

// Twice the default body limit, used below for a route that declares a larger limit of its own.
constexpr size_t kLarger = 2 * kDefaultMaxBodyBytes;  // a route such as a backup restore
const char* const kTooLarge = R"({"ok":false,"error":"Request is too large."})";

void ExpectStillServing(TRunningServer& server) {
  auto state = server.Client().Get("/api/state");
  // An ASSERT in a void helper ends only the helper.
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status, 200);
}

TEST(HostileBodyTest, NestingAMillionDeepIsRefusedAndTheServerKeepsServing) {
  TRunningServer server;
  // Well-formed JSON: one member holding a million nested arrays, far deeper than any route
  // accepts.
  const std::string deep = "{\"a\":" + std::string(1000000, '[') + std::string(1000000, ']') + "}";
  struct Case {
    const char* path;
    const char* answer;
  } cases[] = {
      {"/api/sale", R"({"ok":false,"error":"Invalid checkout details."})"},
      {"/api/stylist", R"({"ok":false,"error":"Invalid stylist details."})"},
      {"/api/tavora/rbac/audit", R"({"ok":false,"error":"The request is nested too deeply."})"},
      {"/api/tavora/notify", R"({"ok":false,"error":"The request is nested too deeply."})"},
  };
  // The sale and stylist routes answer with their own invalid-details message, while the others
  // name the nesting. Each refusal is followed by a check that the server still serves.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto answer = PostJson(server, c.path, deep);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, c.answer);
    ExpectStillServing(server);
  }
}

TEST(HostileBodyTest, BodyAboveTheLimitIsRefusedBeforeItIsSent) {
  TRunningServer server;
  // The route that does not exist gets 413 too, so the size check runs before any handler is
  // chosen.
  for (const char* path : {"/api/sale", "/api/tavora/rbac/audit", "/api/nothing"}) {
    SCOPED_TRACE(path);
    // Only the head goes out: an answer can come only from a server that has not waited for
    // the body.
    const std::string answer =
        RawExchange(server.Port(), std::string("POST ") + path +
                                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                       "Content-Type: application/json\r\nContent-Length: " +
                                       std::to_string(kDefaultMaxBodyBytes + 1) + "\r\n\r\n");
    // rfind with position 0 checks that the answer begins with the 413 status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
    EXPECT_NE(answer.find(kTooLarge), std::string::npos);
  }
  ExpectStillServing(server);
}

TEST(HostileBodyTest, ChunkedBodyAboveTheLimitGetsTheSameAnswer) {
  TRunningServer server;
  std::string chunks;
  const std::string chunk(1024 * 1024, ' ');
  // Four chunks of hex 100000, 4 × 1048576 = 4194304 bytes, then 16 more. Unlike the sign-in test,
  // a closing zero chunk ends the body.
  for (int i = 0; i < 4; ++i) chunks += "100000\r\n" + chunk + "\r\n";
  chunks += "10\r\n" + std::string(16, ' ') + "\r\n0\r\n\r\n";  // 16 bytes past the limit
  const std::string answer = RawExchange(
      server.Port(),
      "POST /api/sale HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n", chunks);
  EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
  EXPECT_NE(answer.find(kTooLarge), std::string::npos);
  ExpectStillServing(server);
}

TEST(HostileBodyTest, BodyOfExactlyTheLimitIsRead) {
  TRunningServer server;
  std::string body = "{}";
  // "{}" padded with spaces to exactly the limit is still valid JSON. It is read and refused only
  // for the missing name, which shows the limit itself is allowed.
  body.resize(kDefaultMaxBodyBytes, ' ');
  const auto answer = PostJson(server, "/api/stylist", body);
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, R"({"ok":false,"error":"Please enter the stylist or barber full name."})");
}

TEST(HostileBodyTest, RouteThatDeclaresALargerLimitTakesLargerBodies) {
  // An open route that takes raw bodies up to kLarger.
  const TRoute restore{"POST", "/restore", {TAccessNeed::Open, kLarger}, TBodyKind::Raw, nullptr};
  TBodyLimits limits;
  // route_for lets the server look up a route's own limit from the method and path of a request
  // head. A null result means the default limit applies.
  limits.route_for = [&restore](const std::string&, const std::string& path) {
    return path == "/restore" ? &restore : nullptr;
  };
  // largest caps the body of any route.
  limits.largest = kLarger;
  // The handler answers with the size of the body it received, so the reply shows the whole body
  // was read.
  TSalonSpaApiThread server(
      [](const TApiRequest& request) { return SendJson(std::to_string(request.body.size())); },
      static_cast<uint16_t>(testing::FreePort()), {}, limits);
  server.Start();
  // A bound port of 0 means the server did not start listening.
  ASSERT_NE(server.BoundPort().get(), 0);
  httplib::Client client("127.0.0.1", server.Port());
  const std::string body(kDefaultMaxBodyBytes + 1, ' ');
  auto larger = client.Post("/restore", body, "application/octet-stream");
  ASSERT_TRUE(larger);
  EXPECT_EQ(larger->status, 200);
  EXPECT_EQ(larger->body, std::to_string(body.size()));
  // The same length to a route with the default limit is refused before it is read.
  const std::string answer =
      RawExchange(server.Port(),
                  "POST /other HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                  "Content-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n");
  // The same length sent to a path that route_for does not know falls under the default limit and
  // gets 413.
  EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
}

TEST(HostileBodyTest, OverlongTextsAndHugeNumbersAreRefusedWithTheFieldsMessage) {
  TRunningServer server;
  // Both texts are JSON string literals, one character past the 200 and 2000 limits.
  const std::string name201 = "\"" + std::string(201, 'x') + "\"";
  const std::string note2001 = "\"" + std::string(2001, 'n') + "\"";
  struct Case {
    const char* path;
    std::string body;
    int status;
    const char* error;
  } cases[] = {
      {"/api/sale", "{\"clientName\":" + name201 + "}", 400,
       "Client name is too long (at most 200 characters)."},
      {"/api/sale", "{\"notes\":" + note2001 + "}", 400,
       "Note is too long (at most 2000 characters)."},
      {"/api/booking", "{\"clientName\":\"Amina\",\"notes\":" + note2001 + "}", 400,
       "Note is too long (at most 2000 characters)."},
      {"/api/stylist", "{\"stylistName\":" + name201 + "}", 400,
       "Stylist name is too long (at most 200 characters)."},
      {"/api/service", "{\"serviceName\":\"Cut\",\"serviceCode\":" + name201 + "}", 400,
       "Service code is too long (at most 200 characters)."},
      {"/api/product", "{\"productName\":" + name201 + "}", 400,
       "Product name is too long (at most 200 characters)."},
      {"/api/settings", "{\"salonName\":" + name201 + "}", 400,
       "Salon name is too long (at most 200 characters)."},
      {"/api/commission-payout", "{\"notes\":" + note2001 + "}", 400,
       "Note is too long (at most 2000 characters)."},
      {"/api/tavora/rbac/save", "{\"users\":[{\"id\":\"usr-admin\",\"name\":" + name201 + "}]}",
       422, "Staff name is too long (at most 200 characters)."},
      {"/api/product", R"({"productName":"Oil","sellingPriceKES":100,"stockQty":1e308})", 400,
       "Stock quantity cannot be negative."},
      {"/api/product", R"({"productName":"Oil","sellingPriceKES":-1e300,"stockQty":1})", 400,
       "Retail selling price must be greater than KES 0.00."},
      {"/api/service", R"({"serviceName":"Cut","priceKES":1e12,"code":"CUT"})", 200, nullptr},
      {"/api/service", R"({"serviceName":"Cut","priceKES":1.5e12})", 400,
       "Service price must be greater than KES 0.00."},
      {"/api/sale", R"({"customServiceName":"Cut","customServicePriceKES":1e13})", 400,
       "Service price is not a valid amount."},
      {"/api/sale",
       R"({"customServiceName":"Cut","customServicePriceKES":100,"cashAmountKES":-1e13})", 400,
       "Cash amount is not a valid amount."},
      {"/api/sale", R"({"customServiceName":"Cut","customServicePriceKES":100,"serviceQty":1e300})",
       400, "Service quantity is not a valid quantity."},
  };
  // Each case expects its status and, where given, the field's exact message. The one case with
  // status 200 is the service priced at exactly 1e12.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.substr(0, 60));
    const auto answer = PostJson(server, c.path, c.body);
    EXPECT_EQ(answer.status, c.status);
    if (c.error) {
      EXPECT_EQ(answer.body, std::string(R"({"ok":false,"error":")") + c.error + "\"}");
    }
  }
  // A literal beyond the range of a double is no number to the JSON reader: like any text it
  // cannot read, the body is refused as not JSON.
  const auto beyond = PostJson(server, "/api/product",
                               R"({"productName":"Oil","sellingPriceKES":100,"stockQty":1e400})");
  // 1e400 is outside the range of a double.
  EXPECT_EQ(beyond.status, 400);
  EXPECT_EQ(beyond.body, R"({"ok":false,"error":"The request body is not valid JSON."})");

  // None of the refused bodies left a sale, product or stylist behind.
  EXPECT_EQ(server.Store().QueryInt("SELECT COUNT(*) FROM sales;"), 0);
  EXPECT_EQ(server.Store().QueryInt("SELECT COUNT(*) FROM products;"), 0);
  EXPECT_EQ(server.Store().QueryInt("SELECT COUNT(*) FROM stylists;"), 0);
  EXPECT_EQ(server.Store().QueryInt("SELECT COUNT(*) FROM services;"), 1);  // at 1e12 exactly
}

}  // namespace
}  // namespace tavora
