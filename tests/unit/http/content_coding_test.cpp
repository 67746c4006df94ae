// Gzip content coding: reading Accept-Encoding, and which answers leave the pipeline
// compressed.
#include "http/content_coding.h"

#include <gtest/gtest.h>

#include "support/gunzip.h"

namespace tavora {
namespace {

using testing::Gunzip;

// Weights are read only between 0 and 1 with at most three decimals, and anything else refuses.
// Names match without regard to case, x-gzip counts as gzip, and a gzip entry named explicitly
// overrides the wildcard in either direction.
TEST(AcceptsGzipTest, ReadsTheListAndItsWeights) {
  struct {
    const char* accept_encoding;
    bool accepted;
  } cases[] = {
      {"gzip", true},
      {"GZip", true},
      {"x-gzip", true},
      {"gzip, deflate, br", true},
      {"br;q=1.0, gzip;q=0.8", true},
      {" gzip ; q=0.001 ", true},
      {"*", true},
      {"*;q=0, gzip", true},
      {"gzip;q=0", false},
      {"gzip; Q=0.000", false},
      {"gzip;q=0, *", false},  // refused by name: the "*" does not bring it back
      {"*;q=0", false},
      {"identity", false},
      {"br, deflate", false},
      {"gzipped", false},
      {"", false},
      {"gzip;q=2", false},  // weights that cannot be read refuse
      {"gzip;q=1.5", false},
      {"gzip;q=0.0001", false},
      {"gzip;q=", false},
      {"gzip;q=abc", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accept_encoding);
    EXPECT_EQ(AcceptsGzip(c.accept_encoding), c.accepted);
  }
}

// Builds a JSON body of exactly size bytes: the 9-byte opening, then filler cut to size - 2, then
// the 2-byte close. The repeated filler compresses well. A size under 11 would cut into the
// opening.
TApiReply JsonOfSize(size_t size) {
  std::string body = "{\"text\":\"";
  while (body.size() < size - 2) body += "salon ";
  body.resize(size - 2);
  return SendJson(body + "\"}");
}

TApiRequest AskingWith(std::multimap<std::string, std::string> headers) {
  TApiRequest request;
  request.method = "GET";
  request.path = "/api/state";
  request.headers = std::move(headers);
  return request;
}

// Looks at every header line with that name, so the value counts if it appears on any duplicate
// line.
bool HasHeader(const TApiReply& reply, const std::string& name, const std::string& value) {
  auto [first, last] = reply.headers.equal_range(name);
  for (auto it = first; it != last; ++it)
    if (it->second == value) return true;
  return false;
}

TEST(CompressJsonAnswerTest, GzipsLargeJsonForClientsThatAcceptIt) {
  // The lower bound is inclusive: a body of exactly kMinCompressedJsonBytes is compressed, while
  // one byte less is not. Above kMaxCompressedJsonBytes nothing is done.
  const TApiReply large = JsonOfSize(kMinCompressedJsonBytes);
  struct {
    const char* name;
    TApiReply reply;
    std::multimap<std::string, std::string> headers;
    bool gzipped;
    // Vary is expected whenever the body size is in range, whether gzip is accepted or not,
    // because the answer then depends on Accept-Encoding. Outside the range it is never added.
    bool varies;
  } cases[] = {
      {"large, accepted", large, {{"Accept-Encoding", "gzip, br"}}, true, true},
      {"accepted on a second line", large, {{"Accept-Encoding", "br"}, {"accept-encoding", "gzip"}},
       true, true},
      {"large, refused", large, {{"Accept-Encoding", "gzip;q=0"}}, false, true},
      {"large, nothing accepted", large, {}, false, true},
      {"small", JsonOfSize(kMinCompressedJsonBytes - 1), {{"Accept-Encoding", "gzip"}}, false,
       false},
      {"too large to copy", JsonOfSize(kMaxCompressedJsonBytes + 1), {{"Accept-Encoding", "gzip"}},
       false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The body is copied before the call because CompressJsonAnswer rewrites the reply in place.
    const std::string text = c.reply.body;
    CompressJsonAnswer(AskingWith(c.headers), c.reply);
    EXPECT_EQ(c.reply.encoded, c.gzipped);
    EXPECT_EQ(HasHeader(c.reply, "Content-Encoding", "gzip"), c.gzipped);
    EXPECT_EQ(HasHeader(c.reply, "Vary", "Accept-Encoding"), c.varies);
    if (c.gzipped) {
      // The repetitive filler shrinks below a fifth of its size, and unpacking it gives back the
      // exact text.
      EXPECT_LT(c.reply.body.size(), text.size() / 5);
      EXPECT_EQ(Gunzip(c.reply.body), text);
    } else {
      EXPECT_EQ(c.reply.body, text);
    }
  }
}

TEST(CompressJsonAnswerTest, LeavesOtherAnswersAsTheyAre) {
  const std::string text = JsonOfSize(4096).body;
  TApiReply csv = SendJson(text);
  csv.content_type = "text/csv; charset=utf-8";
  TApiReply file = SendJson("");
  file.file_path = "/srv/ui/data.json";
  TApiReply encoded = SendJson(text);
  encoded.encoded = true;
  TApiReply plain = SendJson(text);
  plain.plain = true;
  TApiReply coded = SendJson(text);
  coded.headers.emplace("Content-Encoding", "identity");
  // None of these is touched: a non-JSON type, a file answer, a body already marked encoded or
  // plain, and one that already names a content coding.
  for (TApiReply* reply : {&csv, &file, &encoded, &plain, &coded}) {
    const TApiReply before = *reply;
    CompressJsonAnswer(AskingWith({{"Accept-Encoding", "gzip"}}), *reply);
    EXPECT_EQ(reply->body, before.body);
    EXPECT_EQ(reply->headers, before.headers);
    EXPECT_EQ(reply->encoded, before.encoded);
  }
}

}  // namespace
}  // namespace tavora
