/*
 * Tests background jobs: cycle steps run in the order they were added, an exception from one step
 * does not stop the steps after it, and a worker runs the tick steps on every tick and the cycle
 * on every third tick.
 */
#include "suite/background_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavora {
namespace {

TEST(BackgroundJobsTest, CycleStepsRunInOrderAndAFailingStepSkipsNoOther) {
  TBackgroundJobs jobs(TManagerTiming{60000, 60000});
  std::vector<int> ran;
  jobs.AddCycleStep([&ran] { ran.push_back(1); });
  jobs.AddCycleStep([] { throw std::runtime_error("provider down"); });
  jobs.AddCycleStep([&ran] { ran.push_back(3); });
  jobs.RunCycle();
  jobs.RunCycle();
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 1, 3}));
  // Both direct calls to RunCycle are counted.
  EXPECT_EQ(jobs.CyclesStarted(), 2);
}

TEST(BackgroundJobsTest, TickStepsRunAtEveryTickAndTheCycleAtEveryThird) {
  std::atomic<int> ticks{0};
  std::atomic<int> cycles{0};
  {
    TBackgroundJobs jobs(TManagerTiming{5, 60000});
    jobs.AddTickStep([&ticks] { ++ticks; });
    jobs.AddCycleStep([&cycles] { ++cycles; });
    // This polls up to 400 times at 5 ms, about two seconds, until two cycles have run.
    for (int i = 0; i < 400 && cycles.load() < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }  // stopped and joined: the counts no longer move
  EXPECT_GE(cycles.load(), 2);
  // With a cycle on every third tick, c cycles need at least 3c ticks and fewer than 3(c+1); two
  // cycles allow 6 to 8 ticks.
  EXPECT_GE(ticks.load(), 3 * cycles.load());
  EXPECT_LT(ticks.load(), 3 * (cycles.load() + 1));
}

}  // namespace
}  // namespace tavora
