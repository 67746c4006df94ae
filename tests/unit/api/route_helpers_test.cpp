/*
 * Checks how RefusalReply escapes JSON, and the rule the member readers follow: the first listed
 * name whose value has the requested type wins.
 */
#include "api/route_helpers.h"

#include <gtest/gtest.h>

#include <climits>

namespace tavora {
namespace {

TEST(RouteHelpersTest, RefusalMessageIsEscapedAsAJsonString) {
  const std::string message = "Code \"A\\B\" taken\nline\ttab \xC3\xA9/\x01";
  const TApiReply reply = RefusalReply(message);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body,
            "{\"ok\":false,\"error\":\"Code \\\"A\\\\B\\\" taken\\nline\\ttab \xC3\xA9/\\u0001\"}");
  EXPECT_EQ(Json::parse(reply.body).at("error"), message);
}

TEST(RouteHelpersTest, MembersAreTakenWinnerFirstAndOnlyWithTheirType) {
  const Json body = Json::parse(
      R"({"a":"text","b":"other","n":"5","m":2.5,"i":2.5,"j":7,"big":-99999999999})");
  // In the {i, j} case, 2.5 is not taken as an integer, so IntMemberOr falls through to 7 while
  // NumberMemberOr keeps 2.5. The text "5" is read only by TextMemberOr. The value -99999999999 is
  // below int range and gives INT_MIN.
  struct Case {
    std::initializer_list<const char*> names;
    std::string text;
    double number;
    int integer;
  } cases[] = {
      {{"a", "b"}, "text", -1, -1},
      {{"b", "a"}, "other", -1, -1},
      {{"missing", "b"}, "other", -1, -1},
      {{"n", "m"}, "5", 2.5, -1},
      {{"i", "j"}, "fallback", 2.5, 7},
      {{"big"}, "fallback", -99999999999.0, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextMemberOr(body, c.names, "fallback"), c.text);
    EXPECT_EQ(NumberMemberOr(body, c.names, -1), c.number);
    EXPECT_EQ(IntMemberOr(body, c.names, -1), c.integer);
  }
}

}  // namespace
}  // namespace tavora
