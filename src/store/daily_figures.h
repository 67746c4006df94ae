// Takings per day for the dashboard's trend chart.
#pragma once

#include <string>
#include <vector>

namespace tavora {

class TSalonSpaDB;

// One business day's takings, amounts rounded to cents. Cash is the cash kept (tendered minus
// change), as in the dashboard totals.
struct TDailyFigures {
  std::string date;  // "yyyy-mm-dd"
  int sales_count = 0;
  double total_kes = 0;
  double mpesa_kes = 0;
  double cash_kes = 0;
  double card_kes = 0;
};

// The `days` days that end with `today` ("yyyy-mm-dd"), oldest first; a day without sales is
// listed with zeros. Reads only the sales of that range (the sale-date index finds them).
std::vector<TDailyFigures> LoadDailyFigures(TSalonSpaDB& store, int days, const std::string& today);

// The date `days_back` days before the given "yyyy-mm-dd" date.
std::string DateDaysBefore(const std::string& date, int days_back);

}  // namespace tavora
