// If-None-Match against an entity tag, and the 304 answer.
#include "http/entity_tag.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(IfNoneMatchTest, ComparesTagsWeaklyInAList) {
  struct {
    const char* if_none_match;
    const char* tag;
    bool names;
  } cases[] = {
      {"W/\"a-1\"", "W/\"a-1\"", true},
      {"\"a-1\"", "W/\"a-1\"", true},  // weak comparison: "W/" on either side is ignored
      {"W/\"a-1\"", "\"a-1\"", true},
      {"\"x\", W/\"a-1\"", "W/\"a-1\"", true},
      {"\"x\",W/\"a-1\" , \"y\"", "W/\"a-1\"", true},
      {"\"x,y\", \"a-1\"", "\"a-1\"", true},  // a comma inside quotes is part of the tag
      {"*", "W/\"a-1\"", true},
      {"\"a-2\"", "W/\"a-1\"", false},
      {"\"A-1\"", "W/\"a-1\"", false},
      {"", "W/\"a-1\"", false},
      {"a-1", "W/\"a-1\"", false},  // not quoted
      {"\"a-1", "W/\"a-1\"", false},
      {"w/\"a-1\"", "W/\"a-1\"", false},
      {"junk, \"a-1\"", "W/\"a-1\"", false},  // unreadable from the first entry on
      {"\"a-1\"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.if_none_match) + " / " + c.tag);
    EXPECT_EQ(IfNoneMatchNames(c.if_none_match, c.tag), c.names);
  }
}

TEST(NotModifiedTest, CarriesTheTagAndNoBody) {
  const TApiReply reply = NotModified("W/\"a-1\"");
  EXPECT_EQ(reply.status, 304);
  EXPECT_TRUE(reply.body.empty());
  EXPECT_EQ(reply.headers, (std::multimap<std::string, std::string>{
                               {"ETag", "W/\"a-1\""}, {"Vary", "Accept-Encoding"}}));
}

}  // namespace
}  // namespace tavora
