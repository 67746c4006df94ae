/*
 * Tests that Utf8Length counts code points rather than bytes. It also tests that OverlongText,
 * given fields with a name, text and limit, returns the refusal for the first field over its
 * limit, or nothing when all fit.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavora {
namespace {

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TextTest, Utf8LengthCountsCodePoints) {
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("Amina"), 5u);
  EXPECT_EQ(Utf8Length("Nyw\xC3\xA9l\xC3\xA9"), 6u);       // two-byte letters
  EXPECT_EQ(Utf8Length("\xF0\x9F\x92\x88 cut"), 5u);       // a four-byte emoji
}

TEST(TextTest, OverlongTextNamesTheFirstFieldAboveItsLimit) {
  // Limits count characters, not bytes: 200 two-byte letters fit the 200-character limit even at
  // 400 bytes.
  const std::string accented_200 = Repeat("\xC3\xA9", kMaxShortText);  // 400 bytes
  struct Case {
    std::string name;
    std::string note;
    std::optional<std::string> refusal;
  } cases[] = {
      {accented_200, std::string(kMaxNoteText, 'n'), std::nullopt},
      {accented_200 + "x", "", "Client name is too long (at most 200 characters)."},
      {"Amina", Repeat("\xF0\x9F\x92\x88", kMaxNoteText + 1),
       "Note is too long (at most 2000 characters)."},
      {accented_200 + "x", std::string(kMaxNoteText + 1, 'n'),
       "Client name is too long (at most 200 characters)."},
  };
  // The last case breaks both limits, and only the name is reported because it is listed first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal.value_or("fits"));
    EXPECT_EQ(OverlongText({{"Client name", c.name, kMaxShortText},
                            {"Note", c.note, kMaxNoteText}}),
              c.refusal);
  }
}

}  // namespace
}  // namespace tavora
