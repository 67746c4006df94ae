/*
 * Builds the data of one management report inside a single read transaction, so every figure comes
 * from the same state of the store. LoadReportData turns the kind text into a TReportKind and
 * reads the settings, the dashboard figures and the period's takings at the detail that kind
 * needs. It then reads the stylists' period sums, which feed both the earned commission and the
 * stylist lists. LoadClients always sets the client count, and LoadKindLists fills only the lists
 * of the chosen kind, so the others stay empty.
 */
#include "store/report_data.h"

#include <algorithm>
#include <map>

#include "common/money.h"
#include "common/text.h"
#include "store/confirmed_payments.h"
#include "store/sales_totals.h"
#include "store/salon_db.h"
#include "store/settings.h"
#include "store/stylists.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

// Every period query here names both :from and :to, and the tails compare them with BETWEEN, so
// the first and last days are both included.
void BindPeriod(SQLite::Statement& q, const TDatePeriod& period) {
  q.bind(":from", period.from);
  q.bind(":to", period.to);
}

// The rows of SelectSql(map, tail), where tail names the period as :from and :to.
template <typename R>
std::vector<R> LoadInPeriod(TSalonSpaDB& store, const TTableMap<R>& map, std::string_view tail,
                            const TDatePeriod& period) {
  SQLite::Statement q(store.Connection(), SelectSql(map, tail));
  BindPeriod(q, period);
  std::vector<R> records;
  while (q.executeStep()) records.push_back(ReadRecord(q, map));
  return records;
}

// One service's totals over the period: sessions counts the sales rows, and revenue and commission
// collect one subtotal per day.
struct TServiceSums {
  long long sessions = 0;
  TExactSum revenue, commission;
};

using TServiceKey = std::pair<std::string, std::string>;  // name, category

// Grouped by day first, in the order of the sales_period_services index, so SQLite streams the
// groups without sorting a year of sales; the days of a service are then added up exactly.
std::map<TServiceKey, TServiceSums> SumServices(TSalonSpaDB& store, const TDatePeriod& period) {
  // Blank and NULL names get the same fallback label, but GROUP BY works on the raw columns. So on
  // one day a sale with service_name '' and one with NULL arrive as two rows, and found[] merges
  // them under "Salon Service".
  SQLite::Statement q(
      store.Connection(),
      "SELECT COALESCE(NULLIF(service_name, ''), 'Salon Service'), "
      "COALESCE(NULLIF(service_category, ''), 'General'), COUNT(*), SUM(service_amount_kes), "
      "SUM(commission_kes) FROM sales WHERE sale_date BETWEEN :from AND :to AND "
      "service_amount_kes > 0 GROUP BY sale_date, service_name, service_category;");
  BindPeriod(q, period);
  std::map<TServiceKey, TServiceSums> found;
  while (q.executeStep()) {
    // found[] makes a zeroed entry the first time it meets a key, and the map keeps its keys
    // sorted by name and then category.
    TServiceSums& sums = found[{q.getColumn(0).getString(), q.getColumn(1).getString()}];
    sums.sessions += q.getColumn(2).getInt64();
    sums.revenue.Add(q.getColumn(3).getDouble());
    sums.commission.Add(q.getColumn(4).getDouble());
  }
  return found;
}

// The 60 services of the period with the most revenue, then sessions.
std::vector<TServicePerformanceRow> LoadServicePerformance(TSalonSpaDB& store,
                                                           const TDatePeriod& period) {
  std::vector<TServicePerformanceRow> rows;
  for (const auto& [key, sums] : SumServices(store, period))
    rows.push_back({key.first, key.second, sums.sessions, RoundMoney(sums.revenue.Value()),
                    RoundMoney(sums.commission.Value())});
  // The sort is stable, so rows that tie on revenue and sessions stay in the map's
  // name-then-category order. For example, two services at 5,000.00 with 12 and 9 sessions come
  // out 12 first.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a.revenue_kes != b.revenue_kes ? a.revenue_kes > b.revenue_kes
                                          : a.sessions > b.sessions;
  });
  // The cut comes after the sort, so the 60 rows kept are the top ones.
  if (rows.size() > 60) rows.resize(60);
  return rows;
}

// Every stylist with the period's figures; balances all time.
std::vector<TStylistPeriodRow> LoadStylistRows(TSalonSpaDB& store, const TReportData& d,
                                               const std::map<int, TStylistPeriodSums>& sums) {
  // Uses d.kpis and d.takings, so LoadReportData must have set both before this is called.
  return StylistPeriodRows(LoadStylistsByName(store, d.kpis), d.takings, sums);
}

// Copies only the stylist records out of the rows and orders them by earned commission, highest
// first.
std::vector<TStylistRecord> ByEarnedCommission(const std::vector<TStylistPeriodRow>& rows) {
  std::vector<TStylistRecord> stylists;
  for (const TStylistPeriodRow& row : rows) stylists.push_back(row.stylist);
  // The rows come by name, so a stable sort keeps names in order among equal commissions.
  std::stable_sort(stylists.begin(), stylists.end(), [](const auto& a, const auto& b) {
    return a.earned_commission_kes > b.earned_commission_kes;
  });
  return stylists;
}

// Shared by the daily closing sheet and the period summary: oldest first, with id settling the
// order within a day.
const char* const kPriceChangesInPeriod =
    "WHERE change_date BETWEEN :from AND :to ORDER BY change_date, id;";

// Each case fills only its own kind's fields. The clients kind has nothing to add here because
// LoadClients has already read its list.
void LoadKindLists(TSalonSpaDB& store, const std::map<int, TStylistPeriodSums>& sums,
                   TReportData& d) {
  switch (d.kind) {
    case TReportKind::kCommissions:
      d.stylists = ByEarnedCommission(LoadStylistRows(store, d, sums));
      // Payouts dated in the period, newest id first, at most 40.
      d.payouts = LoadInPeriod(store, kPayoutTable,
                               "WHERE payout_date BETWEEN :from AND :to ORDER BY id DESC LIMIT 40;",
                               d.period);
      break;
    case TReportKind::kServices:
      d.services = LoadServicePerformance(store, d.period);
      // This list takes no period: it ranks the whole product table by units sold, with name
      // breaking ties.
      d.products = LoadRecords(store.Connection(), kProductTable,
                               "ORDER BY sold_qty DESC, product_name ASC LIMIT 60;");
      break;
    case TReportKind::kClients:
      break;  // read with the count (LoadClients)
    case TReportKind::kDailyClosing:
      d.recent_sales = LoadInPeriod(
          store, kSaleTable,
          "WHERE sale_date BETWEEN :from AND :to ORDER BY sale_date DESC, id DESC LIMIT 100;",
          d.period);
      // The unclaimed payments are read without the period, so they are not limited to the days
      // shown.
      d.unclaimed = UnclaimedConfirmedPayments(store);
      d.price_changes = LoadInPeriod(store, kPriceChangeTable, kPriceChangesInPeriod, d.period);
      break;
    case TReportKind::kPeriodSummary:
      d.price_changes = LoadInPeriod(store, kPriceChangeTable, kPriceChangesInPeriod, d.period);
      break;
    case TReportKind::kStylistStatement:
      d.statement = LoadStylistRows(store, d, sums);
      break;
  }
}

// Every report counts the period's clients; the clients report lists them in the same pass.
void LoadClients(TSalonSpaDB& store, TReportData& d) {
  // Reports other than the clients report read only a count. The clients report gets its count and
  // up to 100 rows from one call.
  if (d.kind != TReportKind::kClients) {
    d.clients_count = CountPeriodClients(store, d.period);
    return;
  }
  TPeriodClients clients = LoadPeriodClients(store, d.period, 100);
  d.clients_count = clients.count;
  d.clients = std::move(clients.top);
}

// The payment channels on the closing sheet and the summary, the stylists on the statements.
TTakingsDetail DetailOf(TReportKind kind) {
  // The services and clients reports fall through to kTotals, the plainest takings detail.
  switch (kind) {
    case TReportKind::kDailyClosing:
    case TReportKind::kPeriodSummary:
      return TTakingsDetail::kChannels;
    case TReportKind::kCommissions:
    case TReportKind::kStylistStatement:
      return TTakingsDetail::kStylists;
    case TReportKind::kServices:
    case TReportKind::kClients:
      break;
  }
  return TTakingsDetail::kTotals;
}

}  // namespace

// The text is trimmed and lower-cased, so " Services " matches; empty or unknown text gives the
// daily closing sheet.
TReportKind ReportKindOf(const std::string& kind) {
  const std::string chosen = LowerAscii(Trim(kind));
  if (chosen == "commissions") return TReportKind::kCommissions;
  if (chosen == "services") return TReportKind::kServices;
  if (chosen == "clients") return TReportKind::kClients;
  if (chosen == "period_summary") return TReportKind::kPeriodSummary;
  if (chosen == "stylist_statement") return TReportKind::kStylistStatement;
  return TReportKind::kDailyClosing;
}

// The order matters: the kind is set before DetailOf and LoadClients use it, and the takings and
// sums are read before the earned commission and the stylist rows are built from them.
TReportData LoadReportData(TSalonSpaDB& store, const std::string& kind,
                           const TDatePeriod& period) {
  TReadTransaction read(store);
  TReportData d;
  d.kind = ReportKindOf(kind);
  d.period = period;
  d.settings = LoadSettings(store);
  d.kpis = LoadKpis(store);
  d.takings = LoadPeriodTakings(store, period, DetailOf(d.kind));
  const std::map<int, TStylistPeriodSums> sums = LoadStylistPeriodSums(store, period);
  d.earned_commission_kes = PeriodEarnedCommission(d.takings, sums);
  // When the period does not compare with the one before, previous_net_kes stays nullopt.
  if (period.ComparesWithPrevious())
    d.previous_net_kes = LoadNetTakings(store, PreviousPeriod(period));
  LoadClients(store, d);
  LoadKindLists(store, sums, d);
  return d;
}

// Defaults to today's period.
TReportData LoadReportData(TSalonSpaDB& store, const std::string& kind) {
  return LoadReportData(store, kind, TodayPeriod());
}

}  // namespace tavora
