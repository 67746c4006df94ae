/*
 * Tests TPinnedClock. While it lives, it fixes the time that NowTimestamp, TodayDate, NowTimeOfDay
 * and CurrentYear report, on every thread; Set moves it, nested pins restore the outer time, and
 * the system clock returns once all pins are gone.
 */
#include "common/clock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace tavora {
namespace {

TEST(ClockTest, PinnedClockGivesEveryFormatAndMoves) {
  TPinnedClock clock("2026-12-31 23:59:59");
  EXPECT_EQ(NowTimestamp(), "2026-12-31 23:59:59");
  EXPECT_EQ(TodayDate(), "2026-12-31");
  EXPECT_EQ(NowTimeOfDay(), "23:59");
  EXPECT_EQ(CurrentYear(), "2026");
  clock.Set("2027-01-01 00:00:00");
  std::string seen_by_other_thread;
  std::thread([&] { seen_by_other_thread = NowTimestamp(); }).join();
  EXPECT_EQ(seen_by_other_thread, "2027-01-01 00:00:00");
}

TEST(ClockTest, ScopesNestAndRestoreTheSystemClock) {
  {
    TPinnedClock outer("2025-03-09 10:00:00");
    {
      TPinnedClock inner("2024-02-29 08:30:00");
      EXPECT_EQ(NowTimestamp(), "2024-02-29 08:30:00");
    }
    EXPECT_EQ(NowTimestamp(), "2025-03-09 10:00:00");
  }
  // Staying within five seconds of the system clock shows that no pin remains after both scopes
  // end.
  const auto drift = ClockNow() - std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(drift), std::chrono::seconds(5));
}

// LocalTimeOf accepts only the full date-and-time form used above; a bare date, trailing text or
// words throw.
TEST(ClockTest, LocalTimeOfRefusesOtherText) {
  for (const char* text : {"", "2026-12-31", "2026-12-31 23:59:59x", "yesterday"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(LocalTimeOf(text), std::invalid_argument);
  }
}

}  // namespace
}  // namespace tavora
