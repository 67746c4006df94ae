// Reports over a period at 1,000,000 sales: every report kind over one month and over one year
// (read as the preview route reads it: on a read connection, in one read transaction, then
// rendered), and the state snapshot at 1,000,000 sales in turns with a shop of 10,000, to show it
// stays flat with history. Goals: a month within 50 ms, a year within 500 ms.
//
// The shop has the history of shop_history (three years of sales, bookings, payouts) and the
// money corrections of the later release: a credit note for one sale in 200, a tip on one in 10,
// a share of a team line on one in 20 and a price change on one in 50, each on the sale's day;
// the tips of all but the last weeks are paid out.
//
// Usage: reports_bench [database folder [--reuse]]   (default: a fresh folder under the temp
// folder; --reuse times the shops an earlier run left in the folder, without seeding again)
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "api/state_snapshot.h"
#include "common/date_period.h"
#include "documents/reports.h"
#include "shop_history.h"
#include "store/report_data.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

constexpr int kHistory = 1000000;
constexpr int kStep = 250000;

const char* const kCorrections[] = {
    "INSERT INTO credit_notes (credit_note_no, refund_date, sale_id, receipt_no, client_name, "
    "stylist_id, stylist_name, method, amount_kes, service_amount_kes, reason, created_at) "
    "SELECT 'CRN-' || id, sale_date, id, receipt_no, client_name, stylist_id, stylist_name, "
    "'cash', total_amount_kes / 2, service_amount_kes / 2, 'Unhappy with the colour', "
    "created_at FROM sales WHERE id % 200 = 0;",
    "INSERT INTO stylist_ledger (stylist_id, entry_date, kind, amount_kes, sale_id, document_no, "
    "created_at) SELECT stylist_id, sale_date, 'tip', 100, id, receipt_no, created_at FROM sales "
    "WHERE id % 10 = 0;",
    // Tips are paid out on the stylists' vouchers: only the last weeks' are still owed.
    "UPDATE stylist_ledger SET payout_id = 1 WHERE kind = 'tip' AND entry_date < '2025-12-01';",
    "INSERT INTO stylist_ledger (stylist_id, entry_date, kind, amount_kes, sale_id, document_no, "
    "created_at) SELECT 1 + stylist_id % 50, sale_date, 'share', service_amount_kes * 0.2, id, "
    "receipt_no, created_at FROM sales WHERE id % 20 = 0;",
    "INSERT INTO price_changes (sale_id, receipt_no, change_date, changed_at, author, "
    "line_index, line_name, catalogue_price_kes, charged_price_kes, reason) SELECT id, "
    "receipt_no, sale_date, created_at, 'Front Desk', 0, service_name, service_amount_kes + 100, "
    "service_amount_kes, 'Loyal client' FROM sales WHERE id % 50 = 0;",
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Sales first..last in one transaction behind the store's back, as an import would.
void GrowTo(TSalonSpaDB& store, std::mt19937& rng, int first, int last, int history) {
  const auto start = std::chrono::steady_clock::now();
  store.Connection().exec("BEGIN IMMEDIATE;");
  if (first == 1) {
    SeedCatalogue(store.Connection());
    SeedBookingsAndPayouts(store.Connection(), rng);
  }
  SeedSales(store.Connection(), rng, first, last, history);
  store.Connection().exec("COMMIT;");
  std::printf("seeded sales %d..%d in %.1f s\n", first, last, Seconds(start));
}

// The corrections, statistics for the planner, and a short log (see history_bench).
void Settle(TSalonSpaDB& store) {
  store.Connection().exec("BEGIN IMMEDIATE;");
  for (const char* sql : kCorrections) store.Connection().exec(sql);
  store.Connection().exec("COMMIT;");
  store.Connection().exec("ANALYZE;");
  store.Connection().exec("PRAGMA wal_checkpoint(TRUNCATE);");
}

std::function<void()> ReportOver(TSalonSpaDB& store, const char* kind, const TDatePeriod& period,
                                 size_t& bytes) {
  return [&store, kind, period, &bytes] {
    store.WithReader([&](TSalonSpaDB& reader) {
      bytes = documents::ReportHtml(LoadReportData(reader, kind, period)).size();
    });
  };
}

std::function<void()> Snapshot(TSalonSpaDB& store) {
  return [&store] { store.WithReader([](TSalonSpaDB& reader) { BuildStateJson(reader); }); };
}

void TimeReports(TSalonSpaDB& store) {
  const TDatePeriod month = *ChosenPeriod("2024-06-01", "2024-06-30");
  const TDatePeriod year = *ChosenPeriod("2024-01-01", "2024-12-31");
  const char* const kinds[] = {"daily_closing", "commissions",    "services",
                               "clients",       "period_summary", "stylist_statement"};
  std::printf("%-46s %10s %10s %10s\n", "report", "month ms", "year ms", "year KiB");
  for (const char* kind : kinds) {
    size_t month_bytes = 0, year_bytes = 0;
    const std::vector<TTiming> t = TimeInTurns(
        9, {ReportOver(store, kind, month, month_bytes), ReportOver(store, kind, year, year_bytes)});
    std::printf("%-46s %10.1f %10.1f %10zu   (cpu %.1f / %.1f ms)\n", kind, t[0].wall_us / 1000,
                t[1].wall_us / 1000, year_bytes / 1024, t[0].cpu_us / 1000, t[1].cpu_us / 1000);
  }
}

// Set by "--reuse": the folder already holds both shops from an earlier run.
bool reuse_shops = false;

void Seed(TSalonSpaDB& small, TSalonSpaDB& store) {
  std::mt19937 small_rng(20250101), rng(20250101);
  GrowTo(small, small_rng, 1, 10000, 10000);
  Settle(small);
  for (int first = 1; first <= kHistory; first += kStep)
    GrowTo(store, rng, first, first + kStep - 1, kHistory);
  Settle(store);
}

int Run(const std::filesystem::path& folder) {
  if (!reuse_shops) std::filesystem::remove_all(folder);
  TSalonSpaDB small((folder / "small" / "data" / "salon_spa.sqlite3").string());
  TSalonSpaDB store((folder / "grown" / "data" / "salon_spa.sqlite3").string());
  std::printf("machine: %s, %u hardware threads, SQLite %s\n", CpuModel().c_str(),
              std::thread::hardware_concurrency(), sqlite3_libversion());
  if (!reuse_shops) Seed(small, store);

  TimeReports(store);
  const std::vector<TTiming> snapshots = TimeInTurns(15, {Snapshot(small), Snapshot(store)});
  Report("snapshot, 10,000 sales", snapshots[0]);
  Report("snapshot, 1,000,000 sales", snapshots[1]);
  std::printf("snapshot 1M / 10k:         %.2f wall, %.2f cpu (goal <= 1.5)\n",
              snapshots[1].wall_us / snapshots[0].wall_us,
              snapshots[1].cpu_us / snapshots[0].cpu_us);
  return 0;
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  tavora::reuse_shops = argc > 2 && std::string(argv[2]) == "--reuse";
  return tavora::RunInFolder(argc, argv, "tavora_reports_bench", tavora::Run);
}
