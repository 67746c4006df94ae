#include "platform/process.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(ProcessTest, RunsWithArgumentsVerbatimAndReportsTheExitCode) {
  struct {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    bool ok;
    int exit_code;
    const char* output;
  } cases[] = {
      {"merged output", "sh", {"-c", "echo out; echo err 1>&2"}, true, 0, "out\nerr"},
      {"arguments stay whole", "printf", {"%s|", "a b", "$(id)", "it's"}, true, 0,
       "a b|$(id)|it's|"},
      {"non-zero exit", "sh", {"-c", "echo partial; exit 3"}, false, 3, "partial"},
      {"missing program", "no-such-program-tavora", {}, false, -1, ""},
      {"output trimmed", "printf", {"\n  padded \r\n"}, true, 0, "padded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TProcessResult result = RunProcess(c.program, c.args, 5000);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.output, c.output);
  }
}

TEST(ProcessTest, TimeLimitStopsTheRunAndKeepsItsOutput) {
  TProcessResult result = RunProcess("sh", {"-c", "echo started; sleep 30"}, 300);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output, "started");
}

TEST(ProcessTest, ABackgroundGrandchildDoesNotHoldTheRunOpen) {
  TProcessResult result = RunProcess("sh", {"-c", "sleep 30 & echo done"}, 0);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.output, "done");
}

}  // namespace
}  // namespace tavora
