#include "store/daily_figures.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "common/money.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

std::chrono::sys_days ParseDate(const std::string& date) {
  int y = 1970;
  unsigned m = 1, d = 1;
  std::sscanf(date.c_str(), "%d-%u-%u", &y, &m, &d);
  return std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
}

std::string FormatDate(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

}  // namespace

std::string DateDaysBefore(const std::string& date, int days_back) {
  return FormatDate(ParseDate(date) - std::chrono::days{days_back});
}

std::vector<TDailyFigures> LoadDailyFigures(TSalonSpaDB& store, int days, const std::string& today) {
  const std::string first = DateDaysBefore(today, days - 1);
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
  for (int back = days - 1; back >= 0; --back) {
    TDailyFigures day;
    day.date = DateDaysBefore(today, back);
    if (auto it = found.find(day.date); it != found.end()) day = it->second;
    list.push_back(day);
  }
  return list;
}

}  // namespace tavora
