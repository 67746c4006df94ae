/*
 * Reads and writes "yyyy-mm-dd" dates through std::chrono calendar types and counts days on
 * sys_days. ReadDate is the only parser: it checks layout, digits and that the day exists. DayOf
 * turns any failure into the epoch day, so the arithmetic never fails. ChosenPeriod validates both
 * ends and the length before use, and PreviousPeriod steps back by Days.
 */
#include "common/date_period.h"

#include <chrono>
#include <cstdio>

#include "common/clock.h"

namespace tavora {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// The text's digits at [pos, pos + count) as a number; -1 when any is not a digit.
int DigitsAt(std::string_view text, size_t pos, size_t count) {
  // The caller keeps pos + count within text; ReadDate checks the size of 10 first.
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::optional<year_month_day> ReadDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int y = DigitsAt(text, 0, 4), m = DigitsAt(text, 5, 2), d = DigitsAt(text, 8, 2);
  // "0000" reads as 0 and is refused here; month and day ranges are left to date.ok().
  if (y < 1 || m < 0 || d < 0) return std::nullopt;
  const year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                            std::chrono::day{static_cast<unsigned>(d)}};
  if (!date.ok()) return std::nullopt;
  return date;
}

// Text that is not a calendar date (a broken precondition) reads as 1970-01-01.
sys_days DayOf(const std::string& date) {
  return sys_days{ReadDate(date).value_or(year_month_day{sys_days{}})};
}

std::string TextOf(sys_days day) {
  const year_month_day ymd{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

}  // namespace

bool IsCalendarDate(std::string_view text) {
  return ReadDate(text).has_value();
}

std::string DateDaysAfter(const std::string& date, int days) {
  return TextOf(DayOf(date) + std::chrono::days{days});
}

int DaysFromTo(const std::string& from, const std::string& to) {
  return static_cast<int>((DayOf(to) - DayOf(from)).count());
}

std::optional<TDatePeriod> ChosenPeriod(std::string_view from, std::string_view to) {
  if (!IsCalendarDate(from) || !IsCalendarDate(to)) return std::nullopt;
  TDatePeriod period{std::string(from), std::string(to), true};
  // Days counts both ends: 2025-01-01 to itself is 1 day, so a to before from gives 0 or less and
  // is refused.
  const int days = period.Days();
  if (days < 1 || days > kMaxPeriodDays) return std::nullopt;
  return period;
}

TDatePeriod TodayPeriod() {
  // Read once so from and to cannot fall on different days across midnight.
  const std::string today = TodayDate();
  return {today, today, false};
}

TDatePeriod PreviousPeriod(const TDatePeriod& period) {
  // For 2025-01-10..2025-01-16 (7 days) this gives 2025-01-03..2025-01-09.
  return {DateDaysAfter(period.from, -period.Days()), DateDaysAfter(period.from, -1),
          period.chosen};
}

}  // namespace tavora
