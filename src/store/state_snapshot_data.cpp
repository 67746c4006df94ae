/*
 * Gathers every part of the published snapshot inside one read transaction. The KPIs are loaded
 * first because the stylist list takes its sales figures from them.
 */
#include "store/state_snapshot_data.h"

#include "store/payouts.h"
#include "store/sales.h"
#include "store/salon_db.h"
#include "store/settings.h"
#include "store/stylists.h"
#include "store/table_maps.h"

namespace tavora {

TStateSnapshotData LoadStateSnapshotData(TSalonSpaDB& store) {
  TReadTransaction read(store);
  TStateSnapshotData d;
  d.kpis = LoadKpis(store);
  d.settings = LoadSettings(store);
  // This depends on d.kpis already being filled; without it, every stylist would show no sales.
  d.stylists = LoadStylistsByName(store, d.kpis);
  SQLite::Database& db = store.Connection();
  d.services = LoadRecords(db, kServiceTable, "ORDER BY category ASC, service_name ASC;");
  d.products = LoadRecords(db, kProductTable, "ORDER BY product_name ASC;");
  // The LIMIT applies after sorting. BOOKED and IN_CHAIR bookings rank ahead of all others, so
  // closed ones are dropped first.
  d.bookings = LoadRecords(db, kBookingTable,
                           "ORDER BY CASE WHEN status IN ('BOOKED','IN_CHAIR') THEN 0 ELSE 1 "
                           "END, booking_date ASC, booking_time ASC, id DESC LIMIT 120;");
  d.recent_sales = LoadNewestSales(store, 80);
  d.payouts = LoadNewestPayouts(store, 60);
  return d;
}

}  // namespace tavora
