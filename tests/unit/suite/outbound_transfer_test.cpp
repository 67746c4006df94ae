// Long transfers of the outbound client: a streamed body, the connect limit and the stall
// guard instead of the whole-call limit.
#include <gtest/gtest.h>

#include "crypto/base64.h"
#include "fakes/fake_http_server.h"
#include "suite/base64_file_body.h"
#include "suite/outbound_client.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TFakeHttpServer;
using testing::TFakeReply;

// Fixture pairing a scripted fake HTTP server with an outbound client. Each test gets fresh ones,
// so scripts and recorded requests never carry over between tests.
class OutboundTransferTest : public ::testing::Test {
 protected:
  // The fourth limit, left out here, is the answer cap exercised in the last test.
  OutboundTransferTest() {
    // A whole-call limit far shorter than the vendor's pauses below: only the transfer limits
    // may govern a transfer.
    client_.SetTransferLimits({2000, 1024, 1000});
  }
  // Prefixes the fake server's base URL. The closed-port test builds its own URL instead.
  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

  TFakeHttpServer server_;
  TOutboundClient client_{TDeploymentSettings{}, 100, 100};
};

// The 300000 bytes cycle through the values 0 to 250, including NUL and non-ASCII, so the base64
// streaming is checked on binary data. A Content-Length matching the received body, with no Expect
// or Transfer-Encoding header, shows the body went out with a known length rather than chunked.
// The lowercase "post" arrives as "POST".
TEST_F(OutboundTransferTest, StreamsTheBodyWithItsLengthAndOnlyTheGivenHeaders) {
  testing::TTempAppFolder folder;
  std::string bytes(300000, 'x');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  folder.WriteFile("backup.bin", bytes);
  server_.Script("POST", "/upload", {200, "{\"ok\":true}"});
  TBase64FileBody body("{\"b\":\"", folder.Path() + "backup.bin", "\"}");

  THttpResult result = client_.HttpTransfer("post", Url("/upload"), body, "application/json",
                                            "application/json");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, "{\"ok\":true}");
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& sent = requests[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body, "{\"b\":\"" + Base64Encode(bytes) + "\"}");
  EXPECT_EQ(sent.Header("Content-Length"), std::to_string(sent.body.size()));
  EXPECT_EQ(sent.Header("Content-Type"), "application/json");
  EXPECT_EQ(sent.Header("Accept"), "application/json");
  EXPECT_FALSE(sent.HasHeader("Expect"));
  EXPECT_FALSE(sent.HasHeader("Transfer-Encoding"));
}

// The server holds its answer for 250 ms. Success shows this pause falls inside the stall window,
// and that the stall guard, not the whole-call limit, decides the outcome.
TEST_F(OutboundTransferTest, AQuietPauseWithinTheStallWindowOutlastsTheWholeCallLimit) {
  server_.Script("POST", "/slow", TFakeReply(200, "{\"ok\":true}", "application/json", 250));
  TTextBody body("{}");
  THttpResult result = client_.HttpTransfer("POST", Url("/slow"), body, "application/json", "");
  EXPECT_TRUE(result.ok) << result.body;
  EXPECT_EQ(result.status, 200);
}

// A stall is reported like any transport failure: status 0, with the message placed in the body.
TEST_F(OutboundTransferTest, AStalledTransferIsGivenUpAsATransportFailure) {
  // The vendor would answer only after ten seconds: an answer at all means no guard.
  server_.Script("POST", "/stalled", TFakeReply(200, "{\"ok\":true}", "application/json", 10000));
  TTextBody body("{}");
  THttpResult result = client_.HttpTransfer("POST", Url("/stalled"), body, "application/json", "");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.body.find("Transfer stalled"), std::string::npos) << result.body;
}

// A port with no listener fails at connect, and the body carries the "curl: (" error prefix.
TEST_F(OutboundTransferTest, AClosedPortIsATransportFailure) {
  TTextBody body("{}");
  THttpResult result = client_.HttpTransfer(
      "POST", "http://127.0.0.1:" + std::to_string(testing::FreePort()) + "/x", body,
      "application/json", "");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.body.find("curl: ("), std::string::npos);
}

// The cap is inclusive. At exactly 300000 the answer is kept whole, while one byte over gives ok
// false and a body holding only the error 23 message, so no partial answer survives.
TEST_F(OutboundTransferTest, AnAnswerOverTheCapIsATransportFailureThatKeepsNothing) {
  std::string answer(300000, 'a');
  server_.Script("POST", "/large", {200, answer, "text/plain"});
  for (size_t cap : {answer.size(), answer.size() - 1}) {
    SCOPED_TRACE(cap);
    client_.SetTransferLimits({2000, 1024, 1000, cap});
    TTextBody body("{}");
    THttpResult result = client_.HttpTransfer("POST", Url("/large"), body, "application/json", "");
    bool within = cap == answer.size();
    EXPECT_EQ(result.ok, within);
    EXPECT_EQ(result.body, within ? answer
                                  : "curl: (23) The answer is larger than " +
                                        std::to_string(cap) + " bytes");
  }
}

}  // namespace
}  // namespace tavora
