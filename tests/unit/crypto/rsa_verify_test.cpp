/*
 * Signs one fixed text with a test key and checks that VerifyRsaSha256Hex accepts only that
 * signature, as hex in either case, over that exact text under that key's public PEM. Changing the
 * text, key or signature length, adding a non-hex digit, or passing a malformed or empty PEM must
 * give false, not an error.
 */
#include "crypto/rsa_verify.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "support/signing_key.h"

namespace tavora {
namespace {

TEST(RsaVerifyTest, OnlyAnExactSignatureByTheKeyOverTheTextVerifies) {
  // Static locals, so each key pair is built once even when the test body runs again.
  static const testing::TSigningKey key;
  static const testing::TSigningKey other_key;
  const std::string text = "TVRSHELL1|abc123";
  const std::string good = key.SignHex(text);
  struct {
    const char* why;
    std::string pem;
    std::string text;
    std::string signature;
    bool verifies;
  } cases[] = {
      {"good", key.PublicPem(), text, good, true},
      {"upper-case hex", key.PublicPem(), text, UpperAscii(good), true},
      {"other text", key.PublicPem(), text + "0", good, false},
      {"other key", other_key.PublicPem(), text, good, false},
      {"short", key.PublicPem(), text, good.substr(2), false},
      {"not hex", key.PublicPem(), text, "zz" + good.substr(2), false},
      {"bad key", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", text, good,
       false},
      {"empty key", "", text, good, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(VerifyRsaSha256Hex(c.pem, c.text, c.signature), c.verifies);
  }
}

}  // namespace
}  // namespace tavora
