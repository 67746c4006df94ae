#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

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

// The program blocks SIGINT and SIGTERM in every thread and ignores some signals; a helper must
// start with none of that. The child reports its own mask and ignored set from /proc.
TEST(ProcessTest, HelpersStartWithAnEmptySignalMaskAndDefaultDispositions) {
  sigset_t stop_signals, previous_mask;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, &previous_mask);
  struct sigaction ignore {}, previous_hup {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &previous_hup);

  TProcessResult result = RunProcess("grep", {"-E", "^Sig(Blk|Ign):", "/proc/self/status"}, 5000);

  sigaction(SIGHUP, &previous_hup, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  ASSERT_TRUE(result.ok) << result.output;
  EXPECT_EQ(result.output.substr(0, 24), "SigBlk:\t0000000000000000") << result.output;
  // Bit n is signal n + 1. glibc's spawn leaves its own two reserved signals (32, 33) ignored;
  // no program can use those. Every signal from 1 to 31 must be at its default.
  unsigned long long ignored = std::stoull(result.output.substr(result.output.size() - 16), nullptr, 16);
  EXPECT_EQ(ignored & 0x7fffffffULL, 0u) << result.output;
}

}  // namespace
}  // namespace tavora
