/*
 * Tests the report period rules. IsCalendarDate accepts only real days written as a four-digit
 * year with a two-digit month and day. ChosenPeriod builds a period of 1 to 366 days from two such
 * dates, PreviousPeriod gives the equal-length span just before it, and TodayPeriod covers the
 * clock's current day with no comparison.
 */
#include "common/date_period.h"

#include <gtest/gtest.h>

#include "common/clock.h"

namespace tavora {
namespace {

// 1900-02-29 is refused because century years are leap years only when divisible by 400, while
// 2024-02-29 passes; year 0000 is refused and 0001 allowed.
TEST(DatePeriodTest, OnlyRealDaysWrittenInFullAreCalendarDates) {
  struct Case {
    const char* text;
    bool real;
  } cases[] = {
      {"2025-03-09", true},   {"2024-02-29", true},   {"0001-01-01", true},
      {"9999-12-31", true},   {"2025-02-29", false},  {"1900-02-29", false},
      {"2025-3-09", false},   {"2025-13-01", false},  {"2025-00-10", false},
      {"2025-04-31", false},  {"0000-06-01", false},  {" 2025-03-09", false},
      {"2025-03-09 ", false}, {"2025/03/09", false},  {"2025-03-0x", false},
      {"+025-03-09", false},  {"", false},            {"2025-03-09T10:00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsCalendarDate(c.text), c.real);
  }
}

// Both ends count, so 2026-12-31 to 2027-01-01 is 2 days. A year plus one day (2025-01-01 to
// 2026-01-02, 367 days) is refused, and so are an end before the start and an unreal or empty
// date.
TEST(DatePeriodTest, ChosenPeriodIsOneTo366DaysInOrder) {
  struct Case {
    const char* from;
    const char* to;
    int days;  // 0: refused
  } cases[] = {
      {"2025-03-09", "2025-03-09", 1},   {"2026-12-31", "2027-01-01", 2},
      {"2024-01-01", "2024-12-31", 366}, {"2025-01-01", "2026-01-01", 366},
      {"2025-01-01", "2026-01-02", 0},   {"2025-03-09", "2025-03-08", 0},
      {"2025-02-30", "2025-03-08", 0},   {"2025-03-01", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
    const std::optional<TDatePeriod> period = ChosenPeriod(c.from, c.to);
    ASSERT_EQ(period.has_value(), c.days > 0);
    if (!period) continue;
    EXPECT_EQ(period->Days(), c.days);
    EXPECT_TRUE(period->chosen);
    EXPECT_TRUE(period->ComparesWithPrevious());
  }
}

// Example: 2025-03-01 to 2025-03-31 is 31 days, so the previous period ends on 2025-02-28 and,
// counting both ends, starts on 2025-01-29.
TEST(DatePeriodTest, PreviousPeriodHasTheSameLengthAndEndsTheDayBefore) {
  struct Case {
    const char* from;
    const char* to;
    const char* previous_from;
    const char* previous_to;
  } cases[] = {
      {"2025-03-01", "2025-03-31", "2025-01-29", "2025-02-28"},
      {"2027-01-01", "2027-01-01", "2026-12-31", "2026-12-31"},
      {"2024-03-01", "2024-03-07", "2024-02-23", "2024-02-29"},
      {"2024-01-01", "2024-12-31", "2022-12-31", "2023-12-31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const TDatePeriod previous = PreviousPeriod(*ChosenPeriod(c.from, c.to));
    EXPECT_EQ(previous.from, c.previous_from);
    EXPECT_EQ(previous.to, c.previous_to);
  }
}

// TodayPeriod follows the pinned clock, so moving the clock past midnight moves the period to the
// new day.
TEST(DatePeriodTest, WithoutAChosenPeriodReportsCoverTodayWithoutComparison) {
  TPinnedClock clock("2026-12-31 23:59:59");
  const TDatePeriod today = TodayPeriod();
  EXPECT_EQ(today.from, "2026-12-31");
  EXPECT_EQ(today.to, "2026-12-31");
  EXPECT_FALSE(today.ComparesWithPrevious());
  clock.Set("2027-01-01 00:00:00");
  EXPECT_EQ(TodayPeriod().from, "2027-01-01");
}

}  // namespace
}  // namespace tavora
