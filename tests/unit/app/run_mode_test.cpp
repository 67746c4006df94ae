/*
 * Tests how the run mode is chosen. IsHeadlessSwitch judges a single argument,
 * HeadlessByEnvironment judges a list of NAME=value entries, and HeadlessRequested is true when
 * any argument or the environment asks for it.
 */
#include "app/run_mode.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

// The switch is matched in any letter case after surrounding whitespace and control bytes are
// trimmed, but extra text such as "=1", a single dash or an inner space refuses it.
TEST(RunModeTest, HeadlessSwitches) {
  struct Case {
    const char* argument;
    bool headless;
  } cases[] = {
      {"--headless", true},
      {"--headless-server", true},
      {"--server-only", true},
      {"--Server-ONLY", true},
      {"  --HEADLESS \t", true},
      {"\x01--headless\r\n", true},
      {"--headless=1", false},
      {"-headless", false},
      {"headless", false},
      {"--server only", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(IsHeadlessSwitch(c.argument), c.headless);
  }
}

// Only the exact value 1 turns the mode on. The name must match whole, in any letter case, and a
// space on either side of the value refuses it.
TEST(RunModeTest, HeadlessEnvironmentVariable) {
  struct Case {
    std::vector<std::string> environment;
    bool headless;
  } cases[] = {
      {{"TAVORA_HEADLESS=1"}, true},
      {{"PATH=/bin", "tavora_headless=1"}, true},  // name in any letter case
      {{"TAVORA_HEADLESS=true"}, false},
      {{"TAVORA_HEADLESS=yes"}, false},
      {{"TAVORA_HEADLESS= 1"}, false},
      {{"TAVORA_HEADLESS=1 "}, false},
      {{"TAVORA_HEADLESS="}, false},
      {{"TAVORA_HEADLESS_X=1", "X_TAVORA_HEADLESS=1"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.empty() ? "(empty)" : c.environment.back());
    EXPECT_EQ(HeadlessByEnvironment(c.environment), c.headless);
  }
}

// The third call is false because "--headless=1" is not a switch and the variable holds 0, not 1.
TEST(RunModeTest, AnySwitchAmongOtherArgumentsOrTheVariableCounts) {
  EXPECT_TRUE(HeadlessRequested({"--verbose", " --server-only "}, {}));
  EXPECT_TRUE(HeadlessRequested({"--headless=1"}, {"TAVORA_HEADLESS=1"}));
  EXPECT_FALSE(HeadlessRequested({"--headless=1", "open"}, {"TAVORA_HEADLESS=0"}));
}

}  // namespace
}  // namespace tavora
