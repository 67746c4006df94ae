/*
 * Keeps one process-wide clock source behind a mutex and formats its "now" as local text. ClockNow
 * copies the source under the lock and calls it outside. TScopedClock swaps sources in and out,
 * and TPinnedClock installs a source that reads a shared atomic tick count, so Set changes what
 * every later ClockNow returns.
 */
#include "common/clock.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace tavora {
namespace {

std::mutex& SourceMutex() {
  static std::mutex mutex;
  return mutex;
}

// Empty: the system clock.
TClockSource& Source() {
  static TClockSource source;
  return source;
}

std::string FormatNow(const char* pattern) {
  const std::time_t now = std::chrono::system_clock::to_time_t(ClockNow());
  std::tm local{};
  localtime_r(&now, &local);
  // 32 bytes hold every pattern used here; strftime returns 0 when the text does not fit, which
  // would give an empty string.
  char buf[32];
  size_t n = std::strftime(buf, sizeof buf, pattern, &local);
  return std::string(buf, n);
}

// Returns the replaced source so the caller can restore it; the exchange is made under the lock,
// so a concurrent ClockNow copies either the old source or the new one.
TClockSource SwapSource(TClockSource next) {
  std::lock_guard<std::mutex> lock(SourceMutex());
  return std::exchange(Source(), std::move(next));
}

}  // namespace

TClockTime ClockNow() {
  TClockSource source;
  {
    std::lock_guard<std::mutex> lock(SourceMutex());
    source = Source();
  }
  // Called outside the mutex, so a source may itself read the clock functions.
  return source ? source() : std::chrono::system_clock::now();
}

std::string NowTimestamp() {
  return FormatNow("%Y-%m-%d %H:%M:%S");
}
std::string TodayDate() {
  return FormatNow("%Y-%m-%d");
}
std::string NowTimeOfDay() {
  return FormatNow("%H:%M");
}
std::string CurrentYear() {
  return FormatNow("%Y");
}

TClockTime LocalTimeOf(const std::string& timestamp) {
  std::tm local{};
  char tail = 0;
  // The trailing %c reads any character after the seconds, and sscanf then returns 7: "2025-01-01
  // 10:00:00x" is refused.
  if (std::sscanf(timestamp.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &local.tm_year, &local.tm_mon,
                  &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec, &tail) != 6)
    throw std::invalid_argument("not a local timestamp: " + timestamp);
  // tm counts years from 1900 and months from 0: 2025-03-01 becomes tm_year 125, tm_mon 2.
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;  // let the time zone decide
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TScopedClock::TScopedClock(TClockSource source) : previous_(SwapSource(std::move(source))) {}

TScopedClock::~TScopedClock() {
  SwapSource(std::move(previous_));
}

// ticks_ is declared before scope_, so it is built first and the closure captures a live pointer;
// sharing it keeps the count alive as long as the source is.
TPinnedClock::TPinnedClock(const std::string& local_timestamp)
    : ticks_(std::make_shared<std::atomic<TClockTime::rep>>(
          LocalTimeOf(local_timestamp).time_since_epoch().count())),
      scope_([ticks = ticks_] { return TClockTime(TClockTime::duration(ticks->load())); }) {}

void TPinnedClock::Set(const std::string& local_timestamp) {
  ticks_->store(LocalTimeOf(local_timestamp).time_since_epoch().count());
}

}  // namespace tavora
