// Known-answer vectors: FIPS 180-2 for SHA-256, RFC 4231 for HMAC-SHA256, and the
// PBKDF2-HMAC-SHA256 counterparts of the RFC 6070 inputs.
#include <gtest/gtest.h>

#include "crypto/hex.h"
#include "crypto/hmac.h"
#include "crypto/pbkdf2.h"
#include "crypto/sha256.h"

namespace tavora {
namespace {

// Builds the repeated-byte keys and messages of the published cases.
std::string Repeat(char c, size_t count) { return std::string(count, c); }

// The three inputs are the empty, one-block and two-block messages; TSha256 must give the same
// digest when fed in pieces, including an empty piece.
TEST(DigestsTest, Sha256KnownAnswers) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Fed in pieces, the digest is the same.
  TSha256 pieces;
  pieces.Add("ab");
  pieces.Add("");
  pieces.Add("c");
  EXPECT_EQ(HexLower(pieces.Finish()), Sha256Hex("abc"));
}

// Case 6 uses a 131-byte key, longer than the 64-byte block, so the key is hashed first, as its
// data text says.
TEST(DigestsTest, HmacSha256Rfc4231) {
  struct {
    const char* name;
    std::string key;
    std::string data;
    const char* mac;
  } cases[] = {
      {"case 1", Repeat('\x0b', 20), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"case 2", "Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"case 3", Repeat('\xaa', 20), Repeat('\xdd', 50),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"case 6: key longer than a block", Repeat('\xaa', 131),
       "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HexLower(HmacSha256(c.key, c.data)), c.mac);
  }
  // The HMAC is 32 bytes, the SHA-256 digest size, even when the key is empty.
  EXPECT_EQ(HmacSha256("", "x").size(), 32u);  // an empty key is a key too
}

// Iteration counts of 1, 2 and 4096 exercise the loop. The 40-byte case needs two 32-byte blocks,
// with the second cut short.
TEST(DigestsTest, Pbkdf2HmacSha256KnownAnswers) {
  struct {
    const char* password;
    const char* salt;
    int iterations;
    size_t bytes;
    const char* key;
  } cases[] = {
      {"password", "salt", 1, 32,
       "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 2, 32,
       "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {"password", "salt", 4096, 32,
       "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password + std::string(" ") + std::to_string(c.iterations));
    EXPECT_EQ(HexLower(Pbkdf2HmacSha256(c.password, c.salt, c.iterations, c.bytes)), c.key);
  }
  // The password and salt hold NUL bytes, so the strings are built with explicit lengths, and the
  // NULs must count as data.
  EXPECT_EQ(HexLower(Pbkdf2HmacSha256(std::string("pass\0word", 9), std::string("sa\0lt", 5),
                                      4096, 16)),
            "89b69d0516f829893c696226650a8687");
  // Zero iterations throw instead of returning a key.
  EXPECT_THROW(Pbkdf2HmacSha256("p", "s", 0, 32), std::runtime_error);
}

// Inputs of different lengths compare unequal, just as inputs with different bytes do.
TEST(DigestsTest, ConstantTimeComparison) {
  EXPECT_TRUE(SameBytesConstantTime("abc", "abc"));
  EXPECT_FALSE(SameBytesConstantTime("abc", "abd"));
  EXPECT_FALSE(SameBytesConstantTime("abc", "ab"));
}

}  // namespace
}  // namespace tavora
