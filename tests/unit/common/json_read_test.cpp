#include "common/json_read.h"

#include <gtest/gtest.h>

#include <string>

namespace tavora {
namespace {

// {"a":[[...]]} with the given number of levels in all (the outer object counts as one).
std::string Nested(int levels) {
  return "{\"a\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

TEST(JsonReadTest, NestingBeyondTheLimitIsRefusedByEveryReader) {
  struct Case {
    std::string text;
    bool too_deep;
  } cases[] = {
      {Nested(1), false},
      {Nested(kMaxJsonDepth), false},
      {Nested(kMaxJsonDepth + 1), true},
      {Nested(1000000), true},
      // Refused as soon as the limit is passed, before the text is known to be whole JSON.
      {"{\"a\":" + std::string(kMaxJsonDepth, '['), true},
      {std::string(kMaxJsonDepth + 1, '['), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80) + " (" + std::to_string(c.text.size()) + " bytes)");
    EXPECT_EQ(JsonNestsTooDeep(c.text), c.too_deep);
    if (c.too_deep) {
      EXPECT_TRUE(ParseJsonOrDiscarded(c.text).is_discarded());
      EXPECT_FALSE(ParseJsonObject(c.text));
    }
  }
  const std::optional<Json> deepest = ParseJsonObject(Nested(kMaxJsonDepth));
  ASSERT_TRUE(deepest);
  EXPECT_TRUE(deepest->at("a").is_array());
}

TEST(JsonReadTest, TextThatIsNotJsonKeepsItsOwnAnswer) {
  for (const char* text : {"{oops", "[1,", "{\"a\":1}}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(JsonNestsTooDeep(text));
    EXPECT_TRUE(ParseJsonOrDiscarded(text).is_discarded());
    EXPECT_THROW(ParseJsonObject(text), nlohmann::json::parse_error);
  }
  EXPECT_EQ(ParseJsonOrDiscarded("[1,{\"b\":2}]").dump(), "[1,{\"b\":2}]");
}

}  // namespace
}  // namespace tavora
