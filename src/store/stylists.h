// Stylists (barbers, therapists) with their commission figures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// Select-list columns of a stylist's figures for a query over "stylists st": sales_cnt,
// srv_rev, earned_comm and paid_comm (unrounded sums, 0 when there are none).
extern const char* const kStylistFigureColumns;

// The stylist with sales count, service revenue, earned and paid commission and the balance
// due (never below 0); nullopt when id < 1 or no row has it.
std::optional<TStylistRecord> LoadStylist(TSalonSpaDB& store, int id);

// Every stylist with their figures, largest earned commission first, then by name.
std::vector<TStylistRecord> LoadStylistsByEarnedCommission(TSalonSpaDB& store);

// Sets the figure members from unrounded sums: each rounded to cents, the balance due is
// earned minus paid, never below 0.
void SetStylistFigures(TStylistRecord& stylist, int sales_count, double service_revenue,
                       double earned_commission, double paid_commission);

struct TStylistInput {
  int id = 0;  // below 1: new stylist
  std::string name;
  std::string phone;
  std::string specialty;
  std::string chair;
  double commission_pct = 0;
};

// Creates (id < 1) or updates a stylist; the record holds the resulting id.
TStoreResult<int> SaveStylist(TSalonSpaDB& store, const TStylistInput& input);

}  // namespace tavora
