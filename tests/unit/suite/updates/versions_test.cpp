/*
 * Tests that version comparison reads up to three dotted numbers, ignoring a leading v or V,
 * surrounding spaces and extra parts, and reading unreadable or missing parts as zero, and that
 * only short digit-and-dot versions count as plain.
 */
#include "suite/updates/versions.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(VersionsTest, CompareVersionsReadsThreeDottedNumbers) {
  struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"v1.2.0", "1.2.0", 0}, {" V1.2.0 ", "1.2.0", 0}, {"1.10.0", "1.9.9", 1},
      {"1.2", "1.2.0", 0},    {"1.2.0.5", "1.2.0", 0},  {"1.2.0", "1.3", -1},
      {"2", "1.99.99", 1},    {"1.x.5", "1.0.5", 0},    {"", "0.0.0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareVersions(c.a, c.b), c.expected);
    // Swapping the arguments must negate the result.
    EXPECT_EQ(CompareVersions(c.b, c.a), -c.expected);
  }
}

TEST(VersionsTest, OnlyAPlainVersionMayNameAFile) {
  for (const char* plain : {"1", "v1.3.0", "V10.0.0.1", "123456789.0"})
    EXPECT_TRUE(IsPlainVersion(plain)) << plain;
  // Five parts, empty parts, path or shell characters, spaces, signs and ten-digit numbers are all
  // rejected.
  for (const char* other : {"", "v", "1.3.0.0.0", "1..3", "1.3.0/../../x", "1.3.0;rm", "1.3.0 ",
                            "1234567890", "-1.0", "1.3.0\n"})
    EXPECT_FALSE(IsPlainVersion(other)) << other;
}

}  // namespace
}  // namespace tavora
