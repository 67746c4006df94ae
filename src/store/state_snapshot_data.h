// Everything the state snapshot publishes, read in one read transaction.
#pragma once

#include <vector>

#include "store/kpis.h"
#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

struct TStateSnapshotData {
  TSalonSettings settings;
  TSalonKpis kpis;
  std::vector<TStylistRecord> stylists;          // by name, with their figures
  std::vector<TServiceRecord> services;          // by category, then name
  std::vector<TProductRecord> products;          // by name
  std::vector<TBookingRecord> bookings;          // 120: open ones first, then by date and time
  std::vector<TSalonSaleRecord> recent_sales;    // the 80 newest, items not parsed
  std::vector<TCommissionPayoutRecord> payouts;  // the 60 newest
};

// Reads the snapshot inside one TReadTransaction, so a write committed by another connection
// meanwhile shows in every part of it or in none.
TStateSnapshotData LoadStateSnapshotData(TSalonSpaDB& store);

}  // namespace tavora
