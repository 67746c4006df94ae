// Stylists (barbers, therapists) with their commission figures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/kpis.h"
#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// Select-list columns of a stylist's figures for a query over "stylists st": sales_cnt,
// srv_rev, earned_comm (the sales' own commission), paid_comm, ledger_comm (shares of team lines
// and refund reversals) and tips_owed (unrounded sums, 0 when there are none).
extern const std::string kStylistFigureColumns;

// The stylist with sales count, service revenue, earned and paid commission, the balance due
// and the tips owed; nullopt when id < 1 or no row has it.
std::optional<TStylistRecord> LoadStylist(TSalonSpaDB& store, int id);

// Every stylist by name with their all-time figures, the sales and ledger figures taken from the
// running totals (TSalonKpis::stylist_sales), so the cost does not grow with the history.
std::vector<TStylistRecord> LoadStylistsByName(TSalonSpaDB& store, const TSalonKpis& kpis);

// Sets the figure members from unrounded sums, each rounded to cents: earned_commission is net
// of reversed_commission (the refunds' reversals, 0 or below, a part of it); the balance due is
// earned minus paid, never below 0 before the reversals, which may then take it below 0.
void SetStylistFigures(TStylistRecord& stylist, int sales_count, double service_revenue,
                       double earned_commission, double paid_commission,
                       double reversed_commission = 0);

struct TStylistInput {
  int id = 0;  // below 1: new stylist
  std::string name;
  std::string phone;
  std::string specialty;
  std::string chair;
  double commission_pct = 0;
  std::optional<std::string> working_hours;  // checked JSON text; absent keeps what is stored
};

// Creates (id < 1) or updates a stylist; the record holds the resulting id.
TStoreResult<int> SaveStylist(TSalonSpaDB& store, const TStylistInput& input);

}  // namespace tavora
