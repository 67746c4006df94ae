#include "suite/access/sessions.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "common/text.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

TEST(SessionsTest, TokensAreRandomAndBoundToTheUserId) {
  TSuiteFixture suite;
  TTavoraManager& manager = suite.Manager();
  Json config = Json::parse(R"({"users":[{"id":"usr-1","name":"Amina"},
                                         {"id":"usr-2","name":"Brian","active":false}]})");
  std::set<std::string> tokens;
  for (int i = 0; i < 20; ++i) {
    std::string token = IssueSessionToken(manager, config["users"][0]);
    EXPECT_TRUE(std::regex_match(token, std::regex("TVRSESS-[0-9A-F]{24}"))) << token;
    tokens.insert(token);
  }
  EXPECT_EQ(tokens.size(), 20u);
  const std::string token = *tokens.begin();
  ASSERT_NE(SessionUser(manager, config, token), nullptr);
  EXPECT_EQ(SessionUser(manager, config, "  " + LowerAscii(token) + " ")->at("name"), "Amina");
  EXPECT_EQ(SessionUser(manager, config, ""), nullptr);
  EXPECT_EQ(SessionUser(manager, config, "TVRSESS-000000000000000000000000"), nullptr);

  // A suspended or removed user's session stops working at once.
  std::string suspended = IssueSessionToken(manager, config["users"][1]);
  EXPECT_EQ(SessionUser(manager, config, suspended), nullptr);
  EXPECT_EQ(SessionUser(manager, Json::parse(R"({"users":[]})"), token), nullptr);

  EndSession(manager, LowerAscii(token));
  EXPECT_EQ(SessionUser(manager, config, token), nullptr);
  EXPECT_NE(SessionUser(manager, config, *tokens.rbegin()), nullptr);  // other tokens stay
}

}  // namespace
}  // namespace tavora
