// The streamed upload body: prefix, the Base64 of the file in pieces, suffix.
#include "suite/base64_file_body.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "crypto/base64.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

std::string Bytes(size_t count) {
  std::string bytes(count, '\0');
  // A repeatable pattern with NUL and high bytes, so every size gives distinct, checkable content.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 256);
  return bytes;
}

// Everything the body hands out, asked for in reads of at most capacity bytes.
std::string ReadAll(TBase64FileBody& body, size_t capacity) {
  std::string out;
  std::string buffer(capacity, '\0');
  // A Read of 0 marks the end; each turn appends only the n bytes actually filled.
  for (size_t n; (n = body.Read(buffer.data(), capacity)) > 0;) out.append(buffer, 0, n);
  return out;
}

TEST(Base64FileBodyTest, SendsPrefixBase64OfTheWholeFileAndSuffixWithTheExactSize) {
  testing::TTempAppFolder folder;
  const size_t piece = TBase64FileBody::kPieceBytes;
  // Sizes 0 to 3 cover each Base64 ending (none, two '=', one '=', none). The sizes around one
  // piece check that a piece boundary adds no padding mid-stream, since the result must equal the
  // encoding of the whole file.
  for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, piece - 1, piece, piece + 1,
                      3 * piece + 2}) {
    // Capacity 5 splits the prefix, the groups and the suffix across reads; 4 * piece takes the
    // body in a few large reads.
    for (size_t capacity : {size_t{5}, size_t{16384}, 4 * piece}) {
      SCOPED_TRACE("file " + std::to_string(size) + " read " + std::to_string(capacity));
      std::string bytes = Bytes(size);
      folder.WriteFile("f.bin", bytes);
      TBase64FileBody body("{\"a\":\"", folder.Path() + "f.bin", "\"}");
      std::string expected = "{\"a\":\"" + Base64Encode(bytes) + "\"}";
      // Size must be exact before any Read, matching the bytes later handed out.
      EXPECT_EQ(body.Size(), expected.size());
      EXPECT_EQ(ReadAll(body, capacity), expected);
      EXPECT_FALSE(body.Failed());
    }
  }
}

TEST(Base64FileBodyTest, AMissingOrShrunkFileFailsInsteadOfSendingAShortBody) {
  testing::TTempAppFolder folder;
  TBase64FileBody missing("p", folder.Path() + "none.bin", "s");
  // A missing file yields nothing at all, not even the prefix, and is flagged as failed.
  EXPECT_EQ(ReadAll(missing, 100), "");
  EXPECT_TRUE(missing.Failed());

  folder.WriteFile("f.bin", Bytes(3 * TBase64FileBody::kPieceBytes));
  TBase64FileBody shrunk("p", folder.Path() + "f.bin", "s");
  // The file shrinks after the body is built, so fewer bytes exist than Size promised; the body
  // must report Failed instead of quietly ending short.
  std::filesystem::resize_file(folder.Path() + "f.bin", TBase64FileBody::kPieceBytes + 10);
  ReadAll(shrunk, 100000);
  EXPECT_TRUE(shrunk.Failed());
}

}  // namespace
}  // namespace tavora
