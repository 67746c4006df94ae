#include "store/state_snapshot_data.h"

#include "common/money.h"
#include "store/payouts.h"
#include "store/sales.h"
#include "store/salon_db.h"
#include "store/settings.h"
#include "store/stylists.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

// Every stylist by name; the sales figures come from the dashboard pass
// (TSalonKpis::stylist_sales), only the paid commission and the ledger are read here.
std::vector<TStylistRecord> LoadStylistsByName(TSalonSpaDB& store, const TSalonKpis& kpis) {
  SQLite::Statement q(store.Connection(),
                      "SELECT " + SelectList(kStylistTable, "st.") +
                          ", COALESCE((SELECT SUM(p.amount_kes) FROM commission_payouts p WHERE "
                          "p.stylist_id = st.id), 0) AS paid_comm, " + kStylistLedgerSums +
                          " FROM stylists st ORDER BY st.stylist_name ASC;");
  const int paid_index = static_cast<int>(SelectColumnCount(kStylistTable));
  std::vector<TStylistRecord> stylists;
  while (q.executeStep()) {
    TStylistRecord r = ReadRecord(q, kStylistTable);
    const auto found = kpis.stylist_sales.find(r.id);
    const TStylistSalesFigures figures =
        found == kpis.stylist_sales.end() ? TStylistSalesFigures{} : found->second;
    SetStylistFigures(r, figures.sales_count, figures.service_revenue_kes,
                      figures.earned_commission_kes + q.getColumn(paid_index + 1).getDouble(),
                      q.getColumn(paid_index).getDouble(), q.getColumn(paid_index + 2).getDouble());
    r.tips_owed_kes = RoundMoney(q.getColumn(paid_index + 3).getDouble());
    stylists.push_back(std::move(r));
  }
  return stylists;
}

}  // namespace

TStateSnapshotData LoadStateSnapshotData(TSalonSpaDB& store) {
  TReadTransaction read(store);
  TStateSnapshotData d;
  d.kpis = LoadKpis(store);
  d.settings = LoadSettings(store);
  d.stylists = LoadStylistsByName(store, d.kpis);
  SQLite::Database& db = store.Connection();
  d.services = LoadRecords(db, kServiceTable, "ORDER BY category ASC, service_name ASC;");
  d.products = LoadRecords(db, kProductTable, "ORDER BY product_name ASC;");
  d.bookings = LoadRecords(db, kBookingTable,
                           "ORDER BY CASE WHEN status IN ('BOOKED','IN_CHAIR') THEN 0 ELSE 1 "
                           "END, booking_date ASC, booking_time ASC, id DESC LIMIT 120;");
  d.recent_sales = LoadNewestSales(store, 80);
  d.payouts = LoadNewestPayouts(store, 60);
  return d;
}

}  // namespace tavora
