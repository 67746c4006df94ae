// At most a number of events in any sliding window of time (a minute), for actions any caller
// can ask for and that cost the shop something each time. Thread-safe.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

namespace tavora {

class TRateWindow {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  TRateWindow(size_t max_events, std::chrono::steady_clock::duration window)
      : max_events_(max_events), window_(window) {}

  // Replaces the clock (tests move time forward instead of sleeping). Set before use.
  void SetClock(TClock clock) { clock_ = std::move(clock); }

  // Counts one event and answers true, or answers false when the window already holds the most.
  bool TryTake() {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto now = clock_();
    while (!taken_.empty() && now - taken_.front() >= window_) taken_.pop_front();
    if (taken_.size() >= max_events_) return false;
    taken_.push_back(now);
    return true;
  }

 private:
  const size_t max_events_;
  const std::chrono::steady_clock::duration window_;
  TClock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::mutex mutex_;
  std::deque<std::chrono::steady_clock::time_point> taken_;
};

}  // namespace tavora
