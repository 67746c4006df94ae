// What each stylist earned and was paid in a period of days: their own sales (from the period's
// takings), their ledger entries (shares of team lines, tips, refund reversals) and the payout
// vouchers dated in it; beside the balance they are owed now.
#pragma once

#include <map>
#include <vector>

#include "common/date_period.h"
#include "store/period_takings.h"
#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// One stylist's ledger entries and payouts dated in a period, rounded to cents.
struct TStylistPeriodSums {
  double shares_kes = 0;     // "share" entries
  double tips_kes = 0;       // "tip" entries
  double reversals_kes = 0;  // every other kind: refund reversals (negative)
  double payouts_kes = 0;    // commission paid on vouchers dated in the period
};

// By stylist_id; stylists with no entry and no payout in the period are left out.
std::map<int, TStylistPeriodSums> LoadStylistPeriodSums(TSalonSpaDB& store,
                                                        const TDatePeriod& period);

// A stylist over a period. In `stylist`, sales_count, service_revenue_kes, earned_commission_kes
// (own sales' commission + shares + reversals) and paid_commission_kes cover the period;
// balance_due_kes and tips_owed_kes are all time, as of now.
struct TStylistPeriodRow {
  TStylistRecord stylist;
  double shares_kes = 0;
  double tips_kes = 0;
};

// Every stylist of `stylists` (with their all-time figures) in that order, with the period's.
std::vector<TStylistPeriodRow> StylistPeriodRows(
    const std::vector<TStylistRecord>& stylists, const TPeriodTakings& takings,
    const std::map<int, TStylistPeriodSums>& sums);

// The commission earned in the period by everyone: the sales' own commission plus every share
// and reversal, rounded to cents.
double PeriodEarnedCommission(const TPeriodTakings& takings,
                              const std::map<int, TStylistPeriodSums>& sums);

}  // namespace tavora
