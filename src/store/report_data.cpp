#include "store/report_data.h"

#include "store/confirmed_payments.h"

#include "common/text.h"
#include "store/payouts.h"
#include "store/sales.h"
#include "store/salon_db.h"
#include "store/settings.h"
#include "store/stylists.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

std::vector<TServicePerformanceRow> LoadServicePerformance(TSalonSpaDB& store) {
  SQLite::Statement q(
      store.Connection(),
      "SELECT COALESCE(NULLIF(service_name, ''), 'Salon Service') AS sname,   "
      "COALESCE(NULLIF(service_category, ''), 'General') AS scat,   "
      "COUNT(*) AS cnt, COALESCE(SUM(service_amount_kes), 0) AS rev, "
      "COALESCE(SUM(commission_kes), 0) AS comm FROM sales WHERE service_amount_kes > 0 "
      "GROUP BY sname, scat ORDER BY rev DESC, cnt DESC LIMIT 60;");
  std::vector<TServicePerformanceRow> rows;
  while (q.executeStep())
    rows.push_back({q.getColumn(0).getString(), q.getColumn(1).getString(),
                    q.getColumn(2).getInt64(), q.getColumn(3).getDouble(),
                    q.getColumn(4).getDouble()});
  return rows;
}

std::vector<TClientSummaryRow> LoadClientSummary(TSalonSpaDB& store) {
  SQLite::Statement q(store.Connection(),
                      "SELECT client_name, MAX(client_phone) AS phone, COUNT(*) AS visits,   "
                      "MAX(sale_date) AS last_visit, MAX(stylist_name) AS fav_stylist,   "
                      "COALESCE(SUM(total_amount_kes), 0) AS total_spend FROM sales "
                      "GROUP BY LOWER(TRIM(COALESCE(NULLIF(client_phone, ''), client_name))) "
                      "ORDER BY total_spend DESC, visits DESC LIMIT 100;");
  std::vector<TClientSummaryRow> rows;
  while (q.executeStep())
    rows.push_back({q.getColumn(0).getString(), q.getColumn(1).getString(),
                    q.getColumn(2).getInt64(), q.getColumn(3).getString(),
                    q.getColumn(4).getString(), q.getColumn(5).getDouble()});
  return rows;
}

}  // namespace

TReportKind ReportKindOf(const std::string& kind) {
  const std::string chosen = LowerAscii(Trim(kind));
  if (chosen == "commissions") return TReportKind::kCommissions;
  if (chosen == "services") return TReportKind::kServices;
  if (chosen == "clients") return TReportKind::kClients;
  return TReportKind::kDailyClosing;
}

TReportData LoadReportData(TSalonSpaDB& store, const std::string& kind) {
  TReadTransaction read(store);
  TReportData d;
  d.kind = ReportKindOf(kind);
  d.settings = LoadSettings(store);
  d.kpis = LoadKpis(store);
  switch (d.kind) {
    case TReportKind::kCommissions:
      d.stylists = LoadStylistsByEarnedCommission(store);
      d.payouts = LoadNewestPayouts(store, 40);
      break;
    case TReportKind::kServices:
      d.services = LoadServicePerformance(store);
      d.products = LoadRecords(store.Connection(), kProductTable,
                               "ORDER BY sold_qty DESC, product_name ASC LIMIT 60;");
      break;
    case TReportKind::kClients:
      d.clients = LoadClientSummary(store);
      break;
    case TReportKind::kDailyClosing:
      d.recent_sales = LoadNewestSales(store, 100);
      d.mpesa_verified_kes = VerifiedMpesaTotal(store);
      d.unclaimed = UnclaimedConfirmedPayments(store);
      break;
  }
  return d;
}

}  // namespace tavora
