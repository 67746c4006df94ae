/*
 * Builds per-stylist figures for a date period. Two grouped queries add ledger entries and payouts
 * into one map keyed by stylist id. StylistPeriodRows overlays those sums and the period's sales
 * onto each stylist's all-time record. PeriodEarnedCommission totals the same commission across
 * the whole map.
 */
#include "store/stylist_period.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "common/money.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

// BETWEEN includes both ends, so a period from 2 to 5 covers four days of entries.
void BindPeriod(SQLite::Statement& q, const TDatePeriod& period) {
  q.bind(":from", period.from);
  q.bind(":to", period.to);
}

// Both read covering indexes that start with the day (ledger_day, payouts_day).
void LoadLedger(TSalonSpaDB& store, const TDatePeriod& period,
                std::map<int, TStylistPeriodSums>& sums) {
  SQLite::Statement q(store.Connection(),
                      "SELECT stylist_id, kind, SUM(amount_kes) FROM stylist_ledger WHERE "
                      "entry_date BETWEEN :from AND :to GROUP BY stylist_id, kind;");
  BindPeriod(q, period);
  while (q.executeStep()) {
    // operator[] creates a zeroed entry the first time a stylist appears.
    TStylistPeriodSums& s = sums[q.getColumn(0).getInt()];
    const std::string kind = q.getColumn(1).getString();
    // Each kind arrives once per stylist, but every kind other than share and tip lands in
    // reversals, so several rows can add into that one field.
    double& into = kind == "share" ? s.shares_kes : kind == "tip" ? s.tips_kes : s.reversals_kes;
    into = RoundMoney(into + q.getColumn(2).getDouble());
  }
}

void LoadPayouts(TSalonSpaDB& store, const TDatePeriod& period,
                 std::map<int, TStylistPeriodSums>& sums) {
  SQLite::Statement q(store.Connection(),
                      "SELECT stylist_id, SUM(amount_kes) FROM commission_payouts WHERE "
                      "payout_date BETWEEN :from AND :to GROUP BY stylist_id;");
  BindPeriod(q, period);
  // The query returns one row per stylist, so plain assignment is enough here.
  while (q.executeStep())
    sums[q.getColumn(0).getInt()].payouts_kes = RoundMoney(q.getColumn(1).getDouble());
}

}  // namespace

std::map<int, TStylistPeriodSums> LoadStylistPeriodSums(TSalonSpaDB& store,
                                                        const TDatePeriod& period) {
  std::map<int, TStylistPeriodSums> sums;
  // Either query can add a stylist, so a payout alone is enough to get an entry.
  LoadLedger(store, period, sums);
  LoadPayouts(store, period, sums);
  return sums;
}

std::vector<TStylistPeriodRow> StylistPeriodRows(
    const std::vector<TStylistRecord>& stylists, const TPeriodTakings& takings,
    const std::map<int, TStylistPeriodSums>& sums) {
  std::vector<TStylistPeriodRow> rows;
  rows.reserve(stylists.size());
  // Rows follow the given list. Takings or sums for ids missing from it are not shown here.
  for (const TStylistRecord& all_time : stylists) {
    const auto own = takings.stylist_sales.find(all_time.id);
    const TStylistSalesFigures sales =
        own == takings.stylist_sales.end() ? TStylistSalesFigures{} : own->second;
    const auto found = sums.find(all_time.id);
    const TStylistPeriodSums extra = found == sums.end() ? TStylistPeriodSums{} : found->second;
    // Fields not overwritten below keep their all-time values, which is why balance_due_kes and
    // tips_owed_kes stay as of now.
    TStylistPeriodRow row{all_time, extra.shares_kes, extra.tips_kes};
    row.stylist.sales_count = sales.sales_count;
    row.stylist.service_revenue_kes = sales.service_revenue_kes;
    // With sales commission 1000, shares 200 and reversals -150, the period's earned commission is
    // 1050. Tips are not counted.
    row.stylist.earned_commission_kes =
        RoundMoney(sales.earned_commission_kes + extra.shares_kes + extra.reversals_kes);
    row.stylist.paid_commission_kes = extra.payouts_kes;
    rows.push_back(std::move(row));
  }
  return rows;
}

double PeriodEarnedCommission(const TPeriodTakings& takings,
                              const std::map<int, TStylistPeriodSums>& sums) {
  // This adds up every entry in the map, including stylists absent from any list. For example,
  // sales commission 500 plus a share of 80 and a reversal of -30 gives 550.
  double earned = takings.sales_commission_kes;
  for (const auto& [id, s] : sums) earned += s.shares_kes + s.reversals_kes;
  return RoundMoney(earned);
}

}  // namespace tavora
