// Calendar days as the records write them ("yyyy-mm-dd") and the periods of whole days the
// reports cover. Pure functions (TodayPeriod reads the process clock); thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavora {

// True for exactly "yyyy-mm-dd" naming a real day of the Gregorian calendar, years 0001 to 9999
// ("2025-02-29" and "2025-3-01" are not).
bool IsCalendarDate(std::string_view text);

// The calendar date days after date (before it when days is negative); date must pass
// IsCalendarDate.
std::string DateDaysAfter(const std::string& date, int days);

// Days from one calendar date to another (negative when to is earlier).
int DaysFromTo(const std::string& from, const std::string& to);

// A period is at most this many days long, ends included.
inline constexpr int kMaxPeriodDays = 366;

// The refusal of a period that is not two real dates, 1 to kMaxPeriodDays days apart in order.
inline constexpr const char* kPeriodRefusal =
    "Choose a period of 1 to 366 days with the start before the end.";

// Whole days from `from` to `to`, both included, as "yyyy-mm-dd".
struct TDatePeriod {
  std::string from;
  std::string to;
  // Named by the caller. A report without one covers today and shows no comparison.
  bool chosen = false;

  int Days() const { return DaysFromTo(from, to) + 1; }
  // A period report: longer than a day, or chosen. It is compared with the period before it.
  bool ComparesWithPrevious() const { return chosen || Days() > 1; }
};

// The chosen period from..to; nullopt when either is not a calendar date, to is before from or
// the period is longer than kMaxPeriodDays.
std::optional<TDatePeriod> ChosenPeriod(std::string_view from, std::string_view to);

// Today alone, not chosen.
TDatePeriod TodayPeriod();

// The period of the same length that ends the day before period.from.
TDatePeriod PreviousPeriod(const TDatePeriod& period);

}  // namespace tavora
