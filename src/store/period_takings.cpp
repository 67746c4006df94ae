/*
 * Computes a period's takings from per-day SQL groups added up in C++. LoadSales picks one of
 * three grouped queries by detail and adds each row to the period's, the day's and the stylist's
 * sums. LoadRefunds adds each day's credit notes into the same day map. SetDays then totals the
 * refunds, derives net and fills one entry per calendar day; it reads gross_kes, so sales must be
 * loaded first.
 */
#include "store/period_takings.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "common/money.h"
#include "store/salon_db.h"
#include "store/sales_totals.h"

namespace tavora {
namespace {

// Grouped by day (and stylist), in the order of the sales_period index, so SQLite streams the
// groups without sorting; each group is small, and the groups are added up exactly here. Every
// sum is a pass of SQLite's over the period's rows, so each detail reads only what it shows; the
// columns keep their places (0 where not read).
const char* const kTotalsByDay =
    "SELECT sale_date, 0, COUNT(*), SUM(total_amount_kes), 0, 0, SUM(commission_kes), 0, 0, 0, 0 "
    "FROM sales WHERE sale_date BETWEEN :from AND :to GROUP BY sale_date;";
// All three queries keep the same eleven column places: date, stylist id, count, gross, service,
// product, commission, M-Pesa, verified, cash kept and card. AddSalesGroup reads them by index.
const char* const kChannelsByDay =
    "SELECT sale_date, 0, COUNT(*), SUM(total_amount_kes), SUM(service_amount_kes), "
    "SUM(product_amount_kes), SUM(commission_kes), SUM(mpesa_amount_kes), "
    "SUM(CASE WHEN mpesa_verified = 1 THEN mpesa_amount_kes ELSE 0 END), "
    "SUM(CASE WHEN cash_amount_kes > change_given_kes THEN cash_amount_kes - change_given_kes "
    "ELSE 0 END), SUM(card_amount_kes) FROM sales WHERE sale_date BETWEEN :from AND :to "
    "GROUP BY sale_date;";
const char* const kStylistsByDay =
    "SELECT sale_date, stylist_id, COUNT(*), SUM(total_amount_kes), SUM(service_amount_kes), 0, "
    "SUM(commission_kes), 0, 0, 0, 0 FROM sales WHERE sale_date BETWEEN :from AND :to "
    "GROUP BY sale_date, stylist_id;";

const char* SalesSql(TTakingsDetail detail) {
  switch (detail) {
    case TTakingsDetail::kTotals:
      return kTotalsByDay;
    case TTakingsDetail::kStylists:
      return kStylistsByDay;
    case TTakingsDetail::kChannels:
      // kChannels, and any value outside the enum, gets the channels query.
      break;
  }
  return kChannelsByDay;
}

struct TSums {
  long long count = 0;
  TExactSum gross, service, product, commission, mpesa, verified, cash, card;
};

struct TDaySums {
  long long sales = 0, refunds = 0;
  TExactSum gross, refunded;
};

void BindPeriod(SQLite::Statement& q, const TDatePeriod& period) {
  q.bind(":from", period.from);
  q.bind(":to", period.to);
}

// Adds one row of SalesSql to the period's, the day's and the stylist's sums.
void AddSalesGroup(SQLite::Statement& q, TSums& total, TDaySums& day, TSums& stylist) {
  const long long count = q.getColumn(2).getInt64();
  const double gross = q.getColumn(3).getDouble();
  for (TSums* sums : {&total, &stylist}) {
    sums->count += count;
    sums->gross.Add(gross);
    sums->service.Add(q.getColumn(4).getDouble());
    sums->product.Add(q.getColumn(5).getDouble());
    sums->commission.Add(q.getColumn(6).getDouble());
    sums->mpesa.Add(q.getColumn(7).getDouble());
    sums->verified.Add(q.getColumn(8).getDouble());
    sums->cash.Add(q.getColumn(9).getDouble());
    sums->card.Add(q.getColumn(10).getDouble());
  }
  // The day keeps only count and gross; the other columns matter only for the period and stylist
  // figures.
  day.sales += count;
  day.gross.Add(gross);
}

void SetSalesFigures(const TSums& sums, TPeriodTakings& t) {
  // Each figure is rounded once, after exact summing, rather than row by row.
  t.sales_count = static_cast<int>(sums.count);
  t.gross_kes = RoundMoney(sums.gross.Value());
  t.service_kes = RoundMoney(sums.service.Value());
  t.retail_kes = RoundMoney(sums.product.Value());
  t.sales_commission_kes = RoundMoney(sums.commission.Value());
  t.mpesa_kes = RoundMoney(sums.mpesa.Value());
  t.mpesa_verified_kes = RoundMoney(sums.verified.Value());
  t.cash_kes = RoundMoney(sums.cash.Value());
  t.card_kes = RoundMoney(sums.card.Value());
}

void LoadSales(TSalonSpaDB& store, const TDatePeriod& period, TTakingsDetail detail,
               std::map<std::string, TDaySums>& days, TPeriodTakings& t) {
  SQLite::Statement q(store.Connection(), SalesSql(detail));
  BindPeriod(q, period);
  TSums total;
  std::map<int, TSums> stylists;
  while (q.executeStep())
    AddSalesGroup(q, total, days[q.getColumn(0).getString()], stylists[q.getColumn(1).getInt()]);
  SetSalesFigures(total, t);
  if (detail != TTakingsDetail::kStylists) return;
  // A stylist's figures are count, service and commission; the other sums are dropped.
  for (const auto& [id, sums] : stylists)
    t.stylist_sales[id] = {static_cast<int>(sums.count), RoundMoney(sums.service.Value()),
                           RoundMoney(sums.commission.Value())};
}

void LoadRefunds(TSalonSpaDB& store, const TDatePeriod& period,
                 std::map<std::string, TDaySums>& days) {
  SQLite::Statement q(store.Connection(),
                      "SELECT refund_date, COUNT(*), SUM(amount_kes) FROM credit_notes WHERE "
                      "refund_date BETWEEN :from AND :to GROUP BY refund_date;");
  BindPeriod(q, period);
  while (q.executeStep()) {
    // operator[] creates an entry for a day that had refunds but no sales.
    TDaySums& day = days[q.getColumn(0).getString()];
    day.refunds += q.getColumn(1).getInt64();
    day.refunded.Add(q.getColumn(2).getDouble());
  }
}

// Every day of the period in order, and the refunds' totals.
void SetDays(const TDatePeriod& period, const std::map<std::string, TDaySums>& found,
             TPeriodTakings& t) {
  TExactSum refunded;
  long long refunds = 0;
  for (const auto& [date, sums] : found) {
    refunded.Add(sums.refunded.Value());
    refunds += sums.refunds;
  }
  t.refund_count = static_cast<int>(refunds);
  t.refunds_kes = RoundMoney(refunded.Value());
  // Net uses the rounded gross and rounded refunds, so it agrees with the figures shown: 1500.00
  // less 200.50 is 1299.50.
  t.net_kes = RoundMoney(t.gross_kes - t.refunds_kes);
  const int length = period.Days();
  t.days.reserve(length);
  // There is one entry per calendar day from period.from, and days without sales or refunds stay
  // zero. For example, a three-day period with sales only on its second day still yields three
  // entries. The lookup needs the stored dates to be in DateDaysAfter's format.
  for (int i = 0; i < length; ++i) {
    TDayTakings day;
    day.date = DateDaysAfter(period.from, i);
    if (auto it = found.find(day.date); it != found.end()) {
      day.sales_count = static_cast<int>(it->second.sales);
      day.gross_kes = RoundMoney(it->second.gross.Value());
      day.refunds_kes = RoundMoney(it->second.refunded.Value());
      day.net_kes = RoundMoney(day.gross_kes - day.refunds_kes);
    }
    t.days.push_back(std::move(day));
  }
}

}  // namespace

TPeriodTakings LoadPeriodTakings(TSalonSpaDB& store, const TDatePeriod& period,
                                 TTakingsDetail detail) {
  TPeriodTakings t;
  std::map<std::string, TDaySums> days;
  LoadSales(store, period, detail, days, t);
  LoadRefunds(store, period, days);
  SetDays(period, days, t);
  return t;
}

double LoadNetTakings(TSalonSpaDB& store, const TDatePeriod& period) {
  // Summed per day (a small sum each), then the days exactly, as LoadPeriodTakings does.
  SQLite::Statement q(store.Connection(),
                      "SELECT 0, SUM(total_amount_kes) FROM sales WHERE sale_date BETWEEN :from "
                      "AND :to GROUP BY sale_date UNION ALL SELECT 1, SUM(amount_kes) FROM "
                      "credit_notes WHERE refund_date BETWEEN :from AND :to GROUP BY refund_date;");
  BindPeriod(q, period);
  // Column 0 tags each row (0 for a day of sales, 1 for a day of refunds) and indexes the sum it
  // goes into. The :from and :to bindings serve both halves of the UNION ALL.
  TExactSum sums[2];  // gross, refunds
  while (q.executeStep()) sums[q.getColumn(0).getInt()].Add(q.getColumn(1).getDouble());
  // Rounding each side before subtracting matches net_kes in LoadPeriodTakings.
  return RoundMoney(RoundMoney(sums[0].Value()) - RoundMoney(sums[1].Value()));
}

}  // namespace tavora
