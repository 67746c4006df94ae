/*
 * A scheduler thread waits on a condition variable between ticks, runs copies of the tick steps
 * each tick and the cycle steps every third tick, and one-shot threads run one more cycle after a
 * delay. A flag that only one caller can set keeps cycles from overlapping, and stopping_, set
 * under the mutex, ends every wait and blocks new one-shots.
 */
#include "suite/background_jobs.h"

#include <utility>

namespace tavora {
namespace {

void RunSteps(const std::vector<TBackgroundJobs::TStep>& steps) {
  for (const TBackgroundJobs::TStep& step : steps) {
    try {
      step();
    } catch (...) {
      // A failed step is tried again at the next pass.
    }
  }
}

}  // namespace

TBackgroundJobs::TBackgroundJobs(TManagerTiming timing) : timing_(timing) {
  scheduler_ = std::thread([this] { SchedulerLoop(); });
}

TBackgroundJobs::~TBackgroundJobs() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (scheduler_.joinable()) scheduler_.join();
  // No new one-shot can start once stopping_ is set, so the list is stable now.
  for (TOneShot& one_shot : one_shots_)
    if (one_shot.thread.joinable()) one_shot.thread.join();
}

void TBackgroundJobs::AddTickStep(TStep step) {
  std::lock_guard<std::mutex> guard(mutex_);
  tick_steps_.push_back(std::move(step));
}

void TBackgroundJobs::AddCycleStep(TStep step) {
  std::lock_guard<std::mutex> guard(mutex_);
  cycle_steps_.push_back(std::move(step));
}

// A copy, so the steps run with the lock released.
std::vector<TBackgroundJobs::TStep> TBackgroundJobs::StepsOf(const std::vector<TStep>& steps) {
  std::lock_guard<std::mutex> guard(mutex_);
  return steps;
}

bool TBackgroundJobs::WaitOrStop(int ms) {
  std::unique_lock<std::mutex> guard(mutex_);
  // wait_for returns the predicate's value, true when stopping_ was set, so this gives false on
  // shutdown and true when the time ran out.
  return !wake_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void TBackgroundJobs::SchedulerLoop() {
  int ticks = 0;
  while (WaitOrStop(timing_.scheduler_tick_ms)) {
    RunSteps(StepsOf(tick_steps_));
    // With the default 20000 ms tick, a cycle runs every 60 seconds.
    if (++ticks < 3) continue;
    ticks = 0;
    RunCycle();
  }
}

void TBackgroundJobs::StartOneShot() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (stopping_) return;
  // Finished one-shots are joined and dropped here, so the list only grows with threads still
  // running.
  one_shots_.remove_if([](TOneShot& one_shot) {
    if (!one_shot.done->load()) return false;
    one_shot.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, done] {
    if (WaitOrStop(timing_.one_shot_delay_ms)) RunCycle();
    done->store(true);
  });
  one_shots_.push_back({std::move(thread), done});
}

void TBackgroundJobs::RunCycle() {
  // exchange sets the flag and returns its old value, so a caller that finds it already set
  // returns without counting a cycle.
  if (cycle_running_.exchange(true)) return;
  ++cycles_started_;
  // The guard clears the flag on every exit, also when copying the steps throws.
  struct TClearRunning {
    std::atomic<bool>& running;
    ~TClearRunning() { running = false; }
  } clear_running{cycle_running_};
  RunSteps(StepsOf(cycle_steps_));
}

}  // namespace tavora
