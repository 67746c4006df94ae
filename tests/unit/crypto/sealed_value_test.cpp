/*
 * Covers the random byte source, the Base64 codec and secret sealing under a 32-byte key. A sealed
 * value is "enc:v1:" followed by Base64 of nonce, ciphertext and tag. The test checks its exact
 * length, that sealing twice gives different text, and that opening round-trips. A wrong or short
 * key, a changed character, a missing prefix, non-Base64 text, or a body of 27 bytes (less than
 * nonce plus tag) must open to nullopt.
 */
#include "crypto/sealed_value.h"

#include <gtest/gtest.h>

#include "crypto/base64.h"
#include "crypto/random.h"

namespace tavora {
namespace {

TEST(RandomTest, GivesTheRequestedNumberOfFreshBytes) {
  EXPECT_EQ(RandomBytes(0), "");
  std::string a = RandomBytes(16), b = RandomBytes(16);
  EXPECT_EQ(a.size(), 16u);
  // Two 16-byte draws are expected to differ.
  EXPECT_NE(a, b);
}

TEST(Base64Test, RoundTripsAndRefusesMalformedText) {
  EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  EXPECT_EQ(Base64Decode("Zm8="), "fo");
  EXPECT_EQ(Base64Decode("Zg=="), "f");
  for (const char* bad : {"", "Zm8", "Zm!="}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Base64Decode(bad), std::nullopt);
  }
}

TEST(SealedValueTest, SealsUnderTheKeyAndOpensOnlyUnderIt) {
  const std::string key(32, '\x42');
  std::string sealed = SealWithKey(key, "sk_live_0123456789");
  EXPECT_TRUE(IsSealedSecret(sealed));
  EXPECT_EQ(sealed.rfind("enc:v1:", 0), 0u);
  // nonce(12) + ciphertext(18) + tag(16) = 46 bytes = 64 base64 characters
  EXPECT_EQ(sealed.size(), 7u + 64u);
  EXPECT_NE(sealed, SealWithKey(key, "sk_live_0123456789"));  // fresh nonce each time
  EXPECT_EQ(OpenWithKey(key, sealed), "sk_live_0123456789");
  EXPECT_EQ(OpenWithKey(key, SealWithKey(key, "")), "");

  std::string tampered = sealed;
  // Changes one character inside the Base64 body, past the seven-character prefix, always to a
  // different letter, so the authentication tag no longer matches.
  tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
  struct {
    const char* name;
    std::string key;
    std::string text;
  } refused[] = {
      {"other key", std::string(32, '\x43'), sealed},
      {"short key", std::string(16, '\x42'), sealed},
      {"tampered", key, tampered},
      {"no prefix", key, sealed.substr(7)},
      {"not base64", key, "enc:v1:not base64!"},
      {"too short for nonce and tag", key, "enc:v1:" + Base64Encode(std::string(27, 'x'))},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenWithKey(c.key, c.text), std::nullopt);
  }
  // A key one byte short of 32 makes sealing throw instead of returning text.
  EXPECT_THROW(SealWithKey(std::string(31, 'k'), "x"), std::runtime_error);
}

}  // namespace
}  // namespace tavora
