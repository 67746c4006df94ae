/*
 * Tests session tokens issued by the access service: their format and randomness, finding a
 * token's user in the current config, ending a session, expiry after idle time, and the cap on how
 * many sessions the table holds. The aging tests replace the session table's clock with a time
 * point held by the fixture, so time moves only when a test adds to it. Each test, and each aging
 * case, builds its own suite fixture, so no session state carries from one to the next.
 */
#include "suite/access/sessions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "common/text.h"
#include "suite/tavora_manager.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

TEST(SessionsTest, TokensAreRandomAndBoundToTheUserId) {
  TSuiteFixture suite;
  TAccessService& access = suite.Manager().Access();
  Json config = Json::parse(R"({"users":[{"id":"usr-1","name":"Amina"},
                                         {"id":"usr-2","name":"Brian","active":false}]})");
  // The tokens go into a set, so a repeated token would leave its size below twenty.
  std::set<std::string> tokens;
  for (int i = 0; i < 20; ++i) {
    std::string token = IssueSessionToken(access, config["users"][0]);
    // The expected form is the fixed prefix and a dash, then exactly 24 upper-case hex digits.
    EXPECT_TRUE(std::regex_match(token, std::regex("TVRSESS-[0-9A-F]{24}"))) << token;
    tokens.insert(token);
  }
  EXPECT_EQ(tokens.size(), 20u);
  const std::string token = *tokens.begin();
  ASSERT_NE(SessionUser(access, config, token), nullptr);
  // Lookup ignores surrounding spaces and letter case: the first token, lower-cased and padded
  // with spaces, still finds the first user.
  EXPECT_EQ(SessionUser(access, config, "  " + LowerAscii(token) + " ")->at("name"), "Amina");
  EXPECT_EQ(SessionUser(access, config, ""), nullptr);
  // A well-formed token that was never issued finds no user.
  EXPECT_EQ(SessionUser(access, config, "TVRSESS-000000000000000000000000"), nullptr);

  // A suspended or removed user's session stops working at once.
  std::string suspended = IssueSessionToken(access, config["users"][1]);
  // The second user has "active": false, so its freshly issued token finds nobody.
  EXPECT_EQ(SessionUser(access, config, suspended), nullptr);
  // The same live token fails once the config no longer lists its user id, so the user is looked
  // up in the config passed at each call.
  EXPECT_EQ(SessionUser(access, Json::parse(R"({"users":[]})"), token), nullptr);

  // Ending a session also accepts the lower-cased token.
  EndSession(access, LowerAscii(token));
  EXPECT_EQ(SessionUser(access, config, token), nullptr);
  EXPECT_NE(SessionUser(access, config, *tokens.rbegin()), nullptr);  // other tokens stay
}

// Sessions age on a clock the test moves: no sleeping.
struct TAgedSessions {
  TSuiteFixture suite;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  Json config = Json::parse(R"({"users":[{"id":"usr-1","name":"Amina"}]})");
  // The clock returns the member now through this, so adding to now ages every session at once.
  TAgedSessions() { suite.Manager().Access().Sessions().SetClock([this] { return now; }); }
  std::string Issue() { return IssueSessionToken(suite.Manager().Access(), config["users"][0]); }
  bool Live(const std::string& token) {
    // A non-null user pointer converts to true.
    return SessionUser(suite.Manager().Access(), config, token);
  }
};

TEST(SessionsTest, ASessionEndsAfterTheAutoLockIdleTime) {
  using std::chrono::hours;
  using std::chrono::minutes;
  using std::chrono::seconds;
  // Each case pairs an autoLockMinutes value with the idle limit it should give: 0 or a missing
  // key gives twelve hours, and a large value is capped at seven days.
  struct {
    const char* name;
    Json auto_lock;  // "autoLockMinutes", null when missing
    std::chrono::seconds limit;
  } cases[] = {
      {"five minutes", 5, minutes(5)},
      {"auto-lock off", 0, hours(12)},
      {"missing", nullptr, hours(12)},
      {"beyond a week is a week", 100000, hours(7 * 24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAgedSessions aged;
    // A null auto_lock leaves the key out of the config, which tests the missing case.
    if (!c.auto_lock.is_null()) aged.config["autoLockMinutes"] = c.auto_lock;
    std::string busy = aged.Issue(), idle = aged.Issue();
    // One second short of the limit; for five minutes, now is 4 min 59 s after issue.
    aged.now += c.limit - seconds(1);
    EXPECT_TRUE(aged.Live(busy));  // a use restarts the idle time
    // Two more seconds put idle one second past the limit, while busy was last used only two
    // seconds ago.
    aged.now += seconds(2);
    EXPECT_FALSE(aged.Live(idle));
    EXPECT_TRUE(aged.Live(busy));
    EXPECT_EQ(aged.suite.Manager().Access().Sessions().size(), 1u);  // the ended one is gone
    // Idle time counts from busy's last use, so moving one second past the limit from there ends
    // it too.
    aged.now += c.limit + seconds(1);
    EXPECT_FALSE(aged.Live(busy));
  }
}

TEST(SessionsTest, TheTableIsBoundedAndDropsTheSessionIdleLongest) {
  TAgedSessions aged;
  std::vector<std::string> tokens;
  // The table is filled to kMaxSessions, each session issued one second after the one before, so
  // tokens[0] starts as the idlest.
  for (size_t i = 0; i < TSessionTable::kMaxSessions; ++i) {
    tokens.push_back(aged.Issue());
    aged.now += std::chrono::seconds(1);
  }
  EXPECT_TRUE(aged.Live(tokens[0]));  // now the second one is the idlest
  // One session beyond the cap evicts the session with the oldest last use, tokens[1], not the one
  // issued first.
  std::string newest = aged.Issue();
  EXPECT_EQ(aged.suite.Manager().Access().Sessions().size(), TSessionTable::kMaxSessions);
  EXPECT_TRUE(aged.Live(newest));
  EXPECT_TRUE(aged.Live(tokens[0]));
  EXPECT_FALSE(aged.Live(tokens[1]));
  EXPECT_TRUE(aged.Live(tokens[2]));
}

}  // namespace
}  // namespace tavora
