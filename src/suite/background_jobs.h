// TBackgroundJobs: the suite's background threads. A scheduler thread ticks every
// scheduler_tick_ms and runs the tick steps (the backup tick); every third tick, and once
// shortly after a one-shot check is asked for, it runs the background cycle's steps in the
// order they were added. The steps belong to features and are added by the composition root,
// so this file knows none of them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavora {

// Timing of the background threads; tests shorten them.
struct TManagerTiming {
  int scheduler_tick_ms = 20000;  // tick steps; every third tick runs the background cycle
  int one_shot_delay_ms = 1200;   // pause before the one-shot background cycle
};

class TBackgroundJobs {
 public:
  using TStep = std::function<void()>;

  // Starts the scheduler thread.
  explicit TBackgroundJobs(TManagerTiming timing);
  // Stops and joins the scheduler and every one-shot thread (waits are interrupted at once; a
  // step already running is waited for).
  ~TBackgroundJobs();

  TBackgroundJobs(const TBackgroundJobs&) = delete;
  TBackgroundJobs& operator=(const TBackgroundJobs&) = delete;

  // Adds a step run at every scheduler tick, or a step of the background cycle. Each step is
  // isolated: one that raises never skips the next. Add them before requests are served.
  void AddTickStep(TStep step);
  void AddCycleStep(TStep step);

  // Starts a one-shot thread that waits briefly, then runs one background cycle.
  void StartOneShot();
  // One pass of the cycle's steps; returns at once while another pass runs.
  void RunCycle();
  // Number of cycles that have begun (for tests and diagnostics).
  int CyclesStarted() const { return cycles_started_.load(); }

 private:
  void SchedulerLoop();
  // Waits up to ms; false when shutdown interrupted the wait.
  bool WaitOrStop(int ms);
  std::vector<TStep> StepsOf(const std::vector<TStep>& steps);

  const TManagerTiming timing_;
  std::atomic<bool> cycle_running_{false};
  std::atomic<int> cycles_started_{0};

  std::mutex mutex_;  // guards everything below
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<TStep> tick_steps_;
  std::vector<TStep> cycle_steps_;
  struct TOneShot {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<TOneShot> one_shots_;
  std::thread scheduler_;  // started last, once the members it reads exist
};

}  // namespace tavora
