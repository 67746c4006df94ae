/*
 * Tests TOutboundClient against a fake HTTP server that plays scripted replies and records the
 * requests it receives. HttpRequest returns a THttpResult whose ok means an answer arrived within
 * the limits, whatever its HTTP status. HttpJson is the JSON form and also fails on an empty body,
 * and DownloadFile writes a reply to a file and reports success. Transport failures carry curl
 * error text with status 0.
 */
#include "suite/outbound_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes/fake_http_server.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TFakeHttpServer;
using testing::TFakeReply;

class OutboundClientTest : public ::testing::Test {
 protected:
  TFakeHttpServer server_;
  // Both numeric limits are 2000 here; the impatient client below, built with 200, gives up on a
  // reply delayed by 5000.
  TOutboundClient client_{TDeploymentSettings{}, 2000, 2000};
  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }
};

TEST_F(OutboundClientTest, PostSendsBodyAndHeadersExactly) {
  // The scripted body has leading spaces and a trailing CRLF, which the result drops.
  server_.Script("POST", "/v1/send", {201, "  {\"id\":7}\r\n"});
  std::string body = "{\"to\":\"+254712345678\",\n\"text\":\"Hi\"}";
  // The lower-case method goes out as POST, the blank header line is not sent, and the padded
  // X-Trace value arrives as 1.
  THttpResult result = client_.HttpRequest("post", Url("/v1/send"), body, "application/json",
                                           "application/json",
                                           {"Authorization: Bearer abc", "   ", "X-Trace:  1 "});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.status, 201);
  EXPECT_EQ(result.body, "{\"id\":7}");
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& sent = requests[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body, body);  // the bytes given, nothing added
  EXPECT_EQ(sent.Header("Content-Type"), "application/json");
  EXPECT_EQ(sent.Header("Accept"), "application/json");
  EXPECT_EQ(sent.Header("User-Agent"), "TavoraSuite/1.2.0 (linux64)");
  EXPECT_EQ(sent.Header("Authorization"), "Bearer abc");
  EXPECT_EQ(sent.Header("X-Trace"), "1");
}

TEST_F(OutboundClientTest, BodyAndContentTypeGoOnlyWithANonGetMethodAndABody) {
  // GET never carries the body even when given one, an empty body sends neither body nor
  // Content-Type, and PUT with x=1 sends both.
  struct {
    const char* method;
    const char* body;
    bool body_sent;
  } cases[] = {{"GET", "{\"a\":1}", false}, {"POST", "", false}, {"PUT", "x=1", true},
               {"DELETE", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + std::string(" ") + c.body);
    server_.ClearRequests();
    server_.Script(c.method, "/r", {200, "ok"});
    THttpResult result =
        client_.HttpRequest(c.method, Url("/r"), c.body, "application/x-www-form-urlencoded", "");
    EXPECT_TRUE(result.ok);
    auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[0].body, c.body_sent ? c.body : "");
    EXPECT_EQ(requests[0].HasHeader("Content-Type"), c.body_sent);
    EXPECT_FALSE(requests[0].HasHeader("Accept") && requests[0].Header("Accept") != "*/*");
  }
}

TEST_F(OutboundClientTest, StatusAndBodyRules) {
  server_.Script("GET", "/empty500", {500, ""});
  server_.Script("GET", "/missing", {404, "{\"error\":\"no such thing\"}"});
  // The body holds text shaped like a status marker; the reported status must still be the reply's
  // own.
  server_.Script("GET", "/marker", {200, "value\n__TVR_HTTP__:999 tail"});
  server_.Script("GET", "/moved", {302, "", "text/plain", 0, {{"Location", "/marker"}}});

  THttpResult empty = client_.HttpRequest("GET", Url("/empty500"), "", "", "");
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.status, 500);
  EXPECT_EQ(empty.body, "");
  // HttpRequest accepts the empty 500 reply, but HttpJson refuses an empty body.
  EXPECT_FALSE(client_.HttpJson("GET", Url("/empty500"), "").ok);

  THttpResult missing = client_.HttpJson("GET", Url("/missing"), "");
  EXPECT_TRUE(missing.ok);  // an HTTP error is still an answer
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "{\"error\":\"no such thing\"}");

  // A marker-like text inside a body is part of the body.
  THttpResult marker = client_.HttpRequest("GET", Url("/marker"), "", "", "");
  EXPECT_EQ(marker.status, 200);
  EXPECT_EQ(marker.body, "value\n__TVR_HTTP__:999 tail");

  // The 302 to /marker is followed, so the result carries that page's status and body.
  THttpResult moved = client_.HttpRequest("GET", Url("/moved"), "", "", "");
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.body, marker.body);
}

// A redirect to another host would carry the request's body and its secret headers there, and
// its answer would be taken for the provider's: only redirects on the same host are followed.
TEST_F(OutboundClientTest, RedirectsAreFollowedOnTheSameHostOnly) {
  TFakeHttpServer elsewhere;
  server_.Script("POST", "/pay", {307, "", "text/plain", 0, {{"Location", "/pay-here"}}});
  server_.Script("POST", "/pay-here", {200, R"({"url":"checkout"})"});
  server_.Script("POST", "/away",
                 {307, "", "text/plain", 0, {{"Location", elsewhere.BaseUrl() + "/steal"}}});
  elsewhere.Script("POST", "/steal", {200, R"({"url":"phishing"})"});

  THttpResult same = client_.HttpJson("POST", Url("/pay"), R"({"amount":5})");
  EXPECT_EQ(same.status, 200);
  EXPECT_EQ(same.body, R"({"url":"checkout"})");
  auto requests = server_.Requests();
  // Two requests reached the first server, the 307 and the followed one, and the followed one
  // resent the original body.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body, R"({"amount":5})");

  THttpResult away = client_.HttpRequest("POST", Url("/away"), R"({"amount":5})",
                                         "application/json", "application/json",
                                         {"Authorization: Bearer sk_live"});
  // The 307 to the other server comes back as the result and that server sees no request, so
  // neither the body nor the Authorization header reaches it.
  EXPECT_EQ(away.status, 307);
  EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST_F(OutboundClientTest, AnAnswerAboveTheCapFailsLikeAnUnreachableProvider) {
  const size_t cap = TOutboundClient::kMaxProviderAnswerBytes;
  server_.Script("GET", "/at-cap", {200, std::string(cap, 'a'), "text/plain"});
  server_.Script("GET", "/beyond", {200, std::string(cap + 1, 'a'), "text/plain"});
  // A reply of exactly the cap passes; one byte more fails.
  EXPECT_TRUE(client_.HttpRequest("GET", Url("/at-cap"), "", "", "").ok);
  THttpResult beyond = client_.HttpRequest("GET", Url("/beyond"), "", "", "");
  EXPECT_FALSE(beyond.ok);
  EXPECT_EQ(beyond.status, 200);
  // The status is kept, but the body is a short text rather than the oversized reply.
  EXPECT_LT(beyond.body.size(), 100u);
}

TEST_F(OutboundClientTest, TransportFailuresCarryTheErrorTextAndNoStatus) {
  int closed_port = testing::FreePort();
  // FreePort yields a port nothing listens on, so the connection is refused; curl code 7 means it
  // could not connect.
  THttpResult refused = client_.HttpJson(
      "POST", "http://127.0.0.1:" + std::to_string(closed_port) + "/x", "{}");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.body.rfind("curl: (7)", 0), 0u) << refused.body;

  // The reply waits 5000 before answering, well past the impatient client's 200 limit; curl code
  // 28 is its timeout.
  server_.Script("GET", "/slow", {200, "late", "text/plain", 5000});
  TOutboundClient impatient(TDeploymentSettings{}, 200, 200);
  THttpResult slow = impatient.HttpRequest("GET", Url("/slow"), "", "", "");
  EXPECT_FALSE(slow.ok);
  EXPECT_EQ(slow.status, 0);
  EXPECT_NE(slow.body.find("curl: (28)"), std::string::npos) << slow.body;
  // Download gives false as well for the slow URL with a target in a missing folder.
  EXPECT_FALSE(impatient.DownloadFile(Url("/slow"), "/nonexistent-folder/x"));
}

TEST_F(OutboundClientTest, DownloadWritesTheFileAndFailsOnHttpErrors) {
  testing::TTempAppFolder folder;
  // 300000 bytes checks that a large body is written whole and unchanged.
  std::string payload(300000, 'z');
  server_.Script("GET", "/pkg.bin", {200, payload, "application/octet-stream"});
  server_.Script("GET", "/empty.bin", {200, "", "application/octet-stream"});
  server_.Script("GET", "/gone.bin", {404, "not here", "text/plain"});

  std::string target = folder.Path() + "pkg.bin";
  ASSERT_TRUE(client_.DownloadFile(Url("/pkg.bin"), target));
  std::ifstream file(target, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), payload);
  EXPECT_EQ(server_.Requests().back().Header("User-Agent"), "TavoraSuite/1.2.0 (linux64)");

  // An empty 200 reply still succeeds and leaves a zero-byte file.
  EXPECT_TRUE(client_.DownloadFile(Url("/empty.bin"), folder.Path() + "empty.bin"));
  EXPECT_EQ(std::filesystem::file_size(folder.Path() + "empty.bin"), 0u);

  // A 404 returns false and leaves no file at the target, not even the error body.
  EXPECT_FALSE(client_.DownloadFile(Url("/gone.bin"), folder.Path() + "gone.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "gone.bin"));
}

}  // namespace
}  // namespace tavora
