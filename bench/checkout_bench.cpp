// Checkout and state snapshot on a shop with years of history: 200,000 sales, 50 stylists,
// 1,000 products, 20,000 bookings. Reports, in one run, the snapshot against one plain scan of
// the sales table, and one checkout against one bare single-row insert transaction.
//
// Usage: checkout_bench [database folder]   (default: a fresh folder under the temp folder)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <ctime>
#include <vector>

#include "api/state_snapshot.h"
#include "store/checkout.h"
#include "store/salon_db.h"
#include "store/sales.h"
#include "shop_history.h"

namespace tavora {
namespace {

// Serves both as the last sale number handed to SeedSales and as the sales count printed in the
// summary.
constexpr int kSales = 200000;

// A fixed generator seed gives every run the same history. All seeding goes in one write
// transaction, and ANALYZE runs after the commit so the planner's statistics cover the seeded
// rows.
void Seed(TSalonSpaDB& store) {
  std::mt19937 rng(20250101);
  TWriteTransaction tx(store);
  SeedCatalogue(store.Connection());
  SeedSales(store.Connection(), rng, 1, kSales, kSales);
  SeedBookingsAndPayouts(store.Connection(), rng);
  tx.Commit();
  store.Connection().exec("ANALYZE;");
}

int Run(const std::filesystem::path& folder) {
  // The folder is wiped first so a rerun starts from an empty database instead of adding to an
  // earlier run's sales.
  std::filesystem::remove_all(folder);
  TSalonSpaDB store((folder / "data" / "salon_spa.sqlite3").string());
  auto seed_start = std::chrono::steady_clock::now();
  Seed(store);
  const double seed_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - seed_start).count();

  size_t snapshot_bytes = 0;
  // Results come back in the order the lambdas are listed: reads[0] is the snapshot and reads[1]
  // is the table scan. The snapshot's size is kept for the summary line.
  const std::vector<TTiming> reads = TimeInTurns(
      15, {[&] { snapshot_bytes = BuildStateJson(store).size(); },
           [&] {
             // NOT INDEXED forces a full pass over the sales table, and COUNT plus SUM makes every
             // row count toward the result. This gives the floor the snapshot is compared against.
             store.QueryDouble("SELECT COUNT(*) + SUM(total_amount_kes) FROM sales NOT INDEXED;");
           }});

  // These counters give each checkout a distinct M-Pesa code (BENCH1, BENCH2, …) and each bare
  // insert a distinct receipt number (BARE-1, …).
  int code = 0, bare = 0;
  const std::vector<TTiming> writes = TimeInTurns(
      301, {[&] {
              TSaleRequest request;
              request.client_name = "Bench Client";
              request.client_phone = "0712345678";
              request.stylist_id = 7;
              request.services = {{.service_id = 3, .quantity = 1}};
              request.products = {{.product_id = 11, .quantity = 1}};
              request.payment_method = "M-Pesa";
              request.mpesa_code = "BENCH" + std::to_string(++code);
              // A refused sale ends the run, so a failing checkout is never timed as a fast one.
              if (!RecordSale(store, request).ok) std::abort();
            },
            [&] {
              // One fixed-value sales row in its own write transaction is the floor for a
              // checkout.
              TWriteTransaction tx(store);
              SQLite::Statement insert(
                  store.Connection(),
                  "INSERT INTO sales (receipt_no, sale_date, client_name, stylist_name, "
                  "total_amount_kes, payment_method, created_at) VALUES (:rn, '2025-06-01', "
                  "'Walk-In Client', 'House / Walk-In', 500, 'Cash', '2025-06-01 10:00:00');");
              insert.bind(":rn", "BARE-" + std::to_string(++bare));
              insert.exec();
              tx.Commit();
            }});

  std::printf("machine: %s, %u hardware threads, SQLite %s\n", CpuModel().c_str(),
              std::thread::hardware_concurrency(), sqlite3_libversion());
  std::printf("seeded %d sales, %d stylists, %d products, %d bookings in %.1f s\n", kSales,
              kStylists, kProducts, kBookings, seed_s);
  Report("state snapshot", reads[0]);
  Report("sales table scan (floor)", reads[1]);
  Report("checkout with M-Pesa", writes[0]);
  Report("bare insert transaction", writes[1]);
  // Each ratio divides a timing by its floor. For example, 0.25 means the snapshot took a quarter
  // of the scan's time.
  std::printf("snapshot / floor:        %.2f wall, %.2f cpu (goal <= 0.25); snapshot %zu bytes\n",
              reads[0].wall_us / reads[1].wall_us, reads[0].cpu_us / reads[1].cpu_us,
              snapshot_bytes);
  std::printf("checkout / bare insert:  %.2f wall, %.2f cpu (goal <= 3)\n",
              writes[0].wall_us / writes[1].wall_us, writes[0].cpu_us / writes[1].cpu_us);
  return 0;
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  return tavora::RunInFolder(argc, argv, "tavora_checkout_bench", tavora::Run);
}
