// Local time in the fixed formats the records use, read from one process-wide clock source.
//
// The source is the system clock unless a TScopedClock (tests) puts another in place. Every
// function here is thread-safe: the source is swapped and read under a mutex, and local time
// is computed with localtime_r.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tavora {

using TClockTime = std::chrono::system_clock::time_point;
// Gives "now"; must be callable from any thread.
using TClockSource = std::function<TClockTime()>;

TClockTime ClockNow();       // the current source's "now"
std::string NowTimestamp();  // "yyyy-mm-dd hh:nn:ss"
std::string TodayDate();     // "yyyy-mm-dd"
std::string NowTimeOfDay();  // "hh:nn"
std::string CurrentYear();   // "yyyy"

// The instant a local "yyyy-mm-dd hh:nn:ss" names (in the process's time zone). Raises
// std::invalid_argument for any other text.
TClockTime LocalTimeOf(const std::string& timestamp);

// Puts a clock source in place for its lifetime and restores the one before it when it ends.
// Scopes nest; they must end in reverse order of their start (as block scopes do).
class TScopedClock {
 public:
  explicit TScopedClock(TClockSource source);
  ~TScopedClock();
  TScopedClock(const TScopedClock&) = delete;
  TScopedClock& operator=(const TScopedClock&) = delete;

 private:
  TClockSource previous_;
};

// A clock stopped at a local time, for tests of date edges; Set moves it. The time is shared
// with the source it put in place, so a move is seen by every thread.
class TPinnedClock {
 public:
  explicit TPinnedClock(const std::string& local_timestamp);
  void Set(const std::string& local_timestamp);

 private:
  std::shared_ptr<std::atomic<TClockTime::rep>> ticks_;
  TScopedClock scope_;
};

}  // namespace tavora
