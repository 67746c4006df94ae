// The container sealed and opened in pieces: whatever the piece sizes, the bytes are those of
// the whole-string forms (and so of the pinned format vector).
#include "crypto/container_stream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/random.h"

namespace tavora {
namespace {

const std::string kPassword = "salon-pass";
const std::string kSalt(16, '\x01');
const std::string kIv(16, '\x02');

std::string SealInPieces(const std::string& text, size_t piece_size) {
  TContainerSealer sealer(kPassword, kSalt, kIv);
  std::string out = sealer.Header();
  for (size_t at = 0; at < text.size(); at += piece_size) {
    std::string piece = text.substr(at, piece_size);
    sealer.Add(piece.data(), piece.size(), out);
  }
  out.replace(kContainerMacOffset, kContainerMacHexChars, sealer.Finish(out));
  return out;
}

// Hands out at most max_read bytes per read, so every carry across reads is exercised.
class TTrickleSource : public TByteSource {
 public:
  TTrickleSource(std::string_view bytes, size_t max_read) : whole_(bytes), max_read_(max_read) {}
  void Restart() override { whole_.Restart(); }
  size_t Read(char* to, size_t max) override { return whole_.Read(to, std::min(max, max_read_)); }

 private:
  TMemorySource whole_;
  size_t max_read_;
};

TEST(ContainerStreamTest, SealingInPiecesGivesTheSealedStringAtEveryPieceSize) {
  std::string text = RandomBytes(100);
  std::string whole = SealBackupWith(text, kPassword, kSalt, kIv);
  // Around the 3-byte Base64 groups and the 32-byte keystream blocks.
  for (size_t piece_size : {1, 2, 3, 4, 5, 31, 32, 33, 64, 99, 100}) {
    SCOPED_TRACE(piece_size);
    EXPECT_EQ(SealInPieces(text, piece_size), whole);
  }
}

TEST(ContainerStreamTest, OpeningInPiecesGivesTheArchiveAroundTheReadSize) {
  // Data fields ending just before, at and after a whole read of 4 MiB, and tiny reads.
  const size_t read_size = 4 << 20;
  const size_t at_read = (read_size - kContainerHeaderChars) / 4 * 3;
  struct TCase {
    size_t text_bytes;
    size_t max_read;
  } cases[] = {{at_read - 1, read_size},
               {at_read, read_size},
               {at_read + 1, read_size},
               {at_read + 3, read_size},
               {100, 1},
               {101, 2},
               {102, 3},
               {1000, 139},
               {1000, 140}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text_bytes);
    std::string text = RandomBytes(c.text_bytes);
    std::string sealed = " \r\n" + SealBackupWith(text, kPassword, kSalt, kIv) + "\r\n";
    TTrickleSource source(sealed, c.max_read);
    std::string opened;
    EXPECT_EQ(OpenContainer(source, kPassword,
                            [&](std::string_view piece) {
                              opened.append(piece);
                              return true;
                            }),
              "");
    EXPECT_TRUE(opened == text);
  }
}

TEST(ContainerStreamTest, Base64DecodedInPiecesFollowsTheWholeTextRules) {
  struct TCase {
    const char* text;
    bool ok;
    const char* bytes;
  } cases[] = {
      {"aGVs\r\nbG8=", true, "hello"}, {"aGVsbG8", false, ""}, {"aG=s", false, ""},
      {"aGVsbA===", false, ""},        {"", true, ""},         {" \n", true, ""},
  };
  for (const TCase& c : cases) {
    std::string_view text = c.text;
    for (size_t piece_size = 1; piece_size <= 4; ++piece_size) {
      SCOPED_TRACE(std::string(text) + " in pieces of " + std::to_string(piece_size));
      TBase64StreamDecoder decoder;
      std::string bytes;
      bool ok = true;
      for (size_t at = 0; at < text.size() && ok; at += piece_size)
        ok = decoder.Add(text.substr(at, piece_size), bytes);
      ok = ok && decoder.Finish(bytes);
      EXPECT_EQ(ok, c.ok);
      if (c.ok) {
        EXPECT_EQ(bytes, c.bytes);
      }
    }
  }
}

}  // namespace
}  // namespace tavora
