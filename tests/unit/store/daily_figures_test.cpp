/*
 * Checks that DateDaysBefore steps a YYYY-MM-DD date back by whole days, crossing month ends, the
 * year end and the 2028 leap day, and returns the same date for zero.
 */
#include "store/daily_figures.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(DateDaysBeforeTest, CrossesMonthYearAndLeapDay) {
  struct Case {
    const char* date;
    int back;
    const char* expected;
  } cases[] = {
      {"2026-03-01", 1, "2026-02-28"}, {"2028-03-01", 1, "2028-02-29"},
      {"2027-01-01", 1, "2026-12-31"}, {"2026-12-15", 0, "2026-12-15"},
      {"2026-12-15", 365, "2025-12-15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " - " + std::to_string(c.back));
    EXPECT_EQ(DateDaysBefore(c.date, c.back), c.expected);
  }
}

}  // namespace
}  // namespace tavora
