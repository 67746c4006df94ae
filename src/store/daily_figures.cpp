/*
 * Builds the takings of each day over a window that ends today. One grouped query sums the sales
 * of each date in the window into a map, and a second pass walks every date in order, taking the
 * map's figures or zeros.
 */
#include "store/daily_figures.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <map>

#include "common/date_period.h"
#include "common/money.h"
#include "store/salon_db.h"

namespace tavora {

// Calls DateDaysAfter with a negative offset.
std::string DateDaysBefore(const std::string& date, int days_back) {
  return DateDaysAfter(date, -days_back);
}

std::vector<TDailyFigures> LoadDailyFigures(TSalonSpaDB& store, int days, const std::string& today) {
  // With days = 7, the window starts six days before today, so today is included.
  const std::string first = DateDaysBefore(today, days - 1);
  // The cash term per sale is what was tendered minus the change given. A sale whose change equals
  // or exceeds its cash adds 0, never a negative amount.
  SQLite::Statement q(
      store.Connection(),
      "SELECT sale_date, COUNT(*) AS cnt, COALESCE(SUM(total_amount_kes), 0) AS rev, "
      "COALESCE(SUM(mpesa_amount_kes), 0) AS mp, "
      "COALESCE(SUM(CASE WHEN cash_amount_kes > change_given_kes THEN cash_amount_kes - "
      "change_given_kes ELSE 0 END), 0) AS cash, COALESCE(SUM(card_amount_kes), 0) AS card "
      "FROM sales WHERE sale_date BETWEEN :first AND :last "
      "GROUP BY sale_date;");
  q.bind(":first", first);
  q.bind(":last", today);
  std::map<std::string, TDailyFigures> found;
  while (q.executeStep()) {
    TDailyFigures day;
    day.date = q.getColumn("sale_date").getString();
    day.sales_count = q.getColumn("cnt").getInt();
    day.total_kes = RoundMoney(q.getColumn("rev").getDouble());
    day.mpesa_kes = RoundMoney(q.getColumn("mp").getDouble());
    day.cash_kes = RoundMoney(q.getColumn("cash").getDouble());
    day.card_kes = RoundMoney(q.getColumn("card").getDouble());
    found[day.date] = day;
  }
  std::vector<TDailyFigures> list;
  list.reserve(days);
  // back counts down from days - 1 to 0, so the list runs oldest first and ends with today.
  for (int back = days - 1; back >= 0; --back) {
    TDailyFigures day;
    day.date = DateDaysBefore(today, back);
    // A date without sales keeps the zeros of a default TDailyFigures, with only its date set.
    if (auto it = found.find(day.date); it != found.end()) day = it->second;
    list.push_back(day);
  }
  return list;
}

}  // namespace tavora
