/*
 * Checks that the hex helpers write each byte as two digits in lower or upper case, read
 * mixed-case text back into bytes, and return nullopt for empty, odd-length, non-hex or
 * space-padded text.
 */
#include "crypto/hex.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(HexTest, EncodesEachByteAsTwoDigitsInEitherCase) {
  // Built with an explicit length so the leading zero byte is kept in the string.
  const std::string bytes("\x00\x0f\xa5\xff", 4);
  EXPECT_EQ(HexLower(bytes), "000fa5ff");
  EXPECT_EQ(HexUpper(bytes), "000FA5FF");
  EXPECT_EQ(HexLower(""), "");
}

TEST(HexTest, DecodesEitherCaseAndRefusesMalformedText) {
  EXPECT_EQ(BytesFromHex("000fA5Ff"), std::string("\x00\x0f\xa5\xff", 4));
  for (const char* bad : {"", "abc", "0g", "zz", " 00"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(BytesFromHex(bad), std::nullopt);
  }
}

}  // namespace
}  // namespace tavora
