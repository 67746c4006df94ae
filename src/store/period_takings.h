// The takings of a period of days: the sales made on those days (a sale's day is its sale_date)
// and the refunds given on them (a credit note counts on its refund_date, and the sale's own day
// keeps its gross). Read from indexes that start with the day, so a month costs the same with
// ten years of history as with one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/date_period.h"
#include "store/kpis.h"

namespace tavora {

class TSalonSpaDB;

// One day of the period, amounts rounded to cents.
struct TDayTakings {
  std::string date;
  int sales_count = 0;
  double gross_kes = 0;
  double refunds_kes = 0;
  double net_kes = 0;  // gross less refunds
};

// Amounts are in KES, each the exact sum rounded to cents.
struct TPeriodTakings {
  int sales_count = 0;
  double gross_kes = 0;  // the sales' totals
  double service_kes = 0;
  double retail_kes = 0;
  double sales_commission_kes = 0;  // the sales' own commission (shares are in the ledger)
  double mpesa_kes = 0;
  double mpesa_verified_kes = 0;  // of which paid through a verified prompt
  double cash_kes = 0;            // cash kept: tendered minus change, per sale
  double card_kes = 0;
  int refund_count = 0;
  double refunds_kes = 0;
  double net_kes = 0;     // gross less refunds
  std::vector<TDayTakings> days;  // every day of the period, oldest first
  // The period's own sales per stylist_id (0 = house sales).
  std::map<int, TStylistSalesFigures> stylist_sales;
};

// What a report reads beyond the totals and the days: each costs a pass over more
// of the period's sales, so a report asks only for what it shows.
enum class TTakingsDetail {
  kTotals,    // count, gross and the sales' commission only
  kChannels,  // and service, retail, M-Pesa (verified), cash kept and card
  kStylists,  // and stylist_sales
};

// Members the detail does not ask for stay zero (stylist_sales empty).
TPeriodTakings LoadPeriodTakings(TSalonSpaDB& store, const TDatePeriod& period,
                                 TTakingsDetail detail = TTakingsDetail::kChannels);

// The period's gross less its refunds, rounded to cents.
double LoadNetTakings(TSalonSpaDB& store, const TDatePeriod& period);

}  // namespace tavora
