/*
 * Writes a time point's local date and time as one run of digits, with optional milliseconds.
 */
#include "common/compact_time.h"

#include <cstdio>
#include <ctime>

namespace tavora {

std::string CompactLocalTime(TClockTime time, bool with_milliseconds) {
  using namespace std::chrono;
  const time_t seconds = system_clock::to_time_t(time_point_cast<system_clock::duration>(time));
  // Before the epoch the count is negative and % keeps the sign: -250 ms gives -250, which is
  // shifted to 750 below.
  const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string digits = text;
  if (with_milliseconds) {
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(millis < 0 ? millis + 1000 : millis));
    digits += text;
  }
  return digits;
}

}  // namespace tavora
