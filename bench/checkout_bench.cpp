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

namespace tavora {
namespace {

constexpr int kSales = 200000;
constexpr int kStylists = 50;
constexpr int kProducts = 1000;
constexpr int kServices = 40;
constexpr int kBookings = 20000;
constexpr int kPayouts = 2000;

const char* const kCategories[] = {"Hair Styling", "Braiding", "Barbering", "Nails",
                                   "Spa & Massage", "Colour", "Facials"};

std::string DateOf(int day_index) {
  // Three years of business days, oldest first.
  const int year = 2023 + day_index / 365;
  const int in_year = day_index % 365;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, 1 + in_year / 31 % 12,
                1 + in_year % 28);
  return buf;
}

void SeedCatalogue(SQLite::Database& db) {
  SQLite::Statement stylist(db,
                            "INSERT INTO stylists (stylist_name, phone, specialty, chair_no, "
                            "commission_pct, active, created_at) VALUES (?, ?, 'Braids', ?, 40, "
                            "1, '2023-01-01 09:00:00');");
  for (int i = 1; i <= kStylists; ++i) {
    stylist.reset();
    stylist.bind(1, "Stylist " + std::to_string(i));
    stylist.bind(2, "+2547000" + std::to_string(10000 + i));
    stylist.bind(3, "Chair " + std::to_string(1 + i % 12));
    stylist.exec();
  }
  SQLite::Statement service(db,
                            "INSERT INTO services (service_code, service_name, category, "
                            "price_kes, duration_mins, active, created_at) VALUES (?, ?, ?, ?, "
                            "45, 1, '2023-01-01 09:00:00');");
  for (int i = 1; i <= kServices; ++i) {
    service.reset();
    service.bind(1, "SRV-" + std::to_string(i));
    service.bind(2, "Service " + std::to_string(i));
    service.bind(3, kCategories[i % 7]);
    service.bind(4, 300.0 + 50 * i);
    service.exec();
  }
  SQLite::Statement product(db,
                            "INSERT INTO products (sku, product_name, category, buying_cost_kes, "
                            "selling_price_kes, stock_qty, reorder_level, sold_qty, created_at) "
                            "VALUES (?, ?, 'Oils & Serums', 200, ?, 1000000, 5, 0, "
                            "'2023-01-01 09:00:00');");
  for (int i = 1; i <= kProducts; ++i) {
    product.reset();
    product.bind(1, "RTL-" + std::to_string(i));
    product.bind(2, "Product " + std::to_string(i));
    product.bind(3, 250.0 + i % 40 * 25);
    product.exec();
  }
}

void SeedSales(SQLite::Database& db, std::mt19937& rng) {
  SQLite::Statement sale(
      db,
      "INSERT INTO sales (receipt_no, sale_date, client_name, client_phone, stylist_id, "
      "stylist_name, service_id, service_name, service_category, service_amount_kes, product_id, "
      "product_name, product_qty, product_amount_kes, items_json, total_amount_kes, "
      "commission_pct, commission_kes, payment_method, mpesa_amount_kes, cash_amount_kes, "
      "mpesa_ref, change_given_kes, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?, ?, ?, ?, ?, 40, ?, ?, ?, ?, ?, ?, '', ?);");
  for (int i = 1; i <= kSales; ++i) {
    const int stylist = 1 + static_cast<int>(rng() % kStylists);
    const int service = 1 + static_cast<int>(rng() % kServices);
    const bool with_product = rng() % 3 == 0;
    const int product = 1 + static_cast<int>(rng() % kProducts);
    const double service_amount = 300.0 + 50 * service;
    const double product_amount = with_product ? 500.0 : 0.0;
    const double total = service_amount + product_amount;
    std::vector<TSaleLineItem> items{{"service", service, "SRV-" + std::to_string(service),
                                      "Service " + std::to_string(service), kCategories[service % 7],
                                      1, service_amount, service_amount}};
    if (with_product)
      items.push_back({"product", product, "RTL-" + std::to_string(product),
                       "Product " + std::to_string(product), "Oils & Serums", 2, 250, 500});
    const bool mpesa = rng() % 2 == 0;
    const std::string date = DateOf(i * 3 * 365 / kSales);
    char receipt[32];
    std::snprintf(receipt, sizeof receipt, "SLN-%s-%.4d", date.substr(0, 4).c_str(), i);
    int col = 1;
    sale.reset();
    sale.bind(col++, receipt);
    sale.bind(col++, date);
    sale.bind(col++, "Client " + std::to_string(i % 6000));
    sale.bind(col++, i % 5 == 0 ? std::string() : "+2547" + std::to_string(10000000 + i % 6000));
    sale.bind(col++, stylist);
    sale.bind(col++, "Stylist " + std::to_string(stylist));
    sale.bind(col++, service);
    sale.bind(col++, "Service " + std::to_string(service));
    sale.bind(col++, kCategories[service % 7]);
    sale.bind(col++, service_amount);
    sale.bind(col++, with_product ? product : 0);
    sale.bind(col++, with_product ? "Product " + std::to_string(product) : std::string());
    sale.bind(col++, with_product ? 2.0 : 0.0);
    sale.bind(col++, product_amount);
    sale.bind(col++, SaleItemsJson(items));
    sale.bind(col++, total);
    sale.bind(col++, service_amount * 0.4);
    sale.bind(col++, mpesa ? "M-Pesa" : "Cash");
    sale.bind(col++, mpesa ? total : 0.0);
    sale.bind(col++, mpesa ? 0.0 : total + 100);
    sale.bind(col++, mpesa ? "QK" + std::to_string(70000000 + i) : std::string());
    sale.bind(col++, mpesa ? 0.0 : 100.0);
    sale.bind(col++, date + " 10:30:00");
    sale.exec();
  }
}

void SeedBookingsAndPayouts(SQLite::Database& db, std::mt19937& rng) {
  const char* const statuses[] = {"COMPLETED", "COMPLETED", "COMPLETED", "CANCELLED", "BOOKED",
                                  "IN_CHAIR"};
  SQLite::Statement booking(db,
                            "INSERT INTO bookings (booking_no, client_name, client_phone, "
                            "stylist_id, stylist_name, service_id, service_name, "
                            "service_price_kes, booking_date, booking_time, status, created_at) "
                            "VALUES (?, ?, ?, ?, 'Stylist', 1, 'Service 1', 350, ?, '10:00', ?, "
                            "'2023-01-01 09:00:00');");
  for (int i = 1; i <= kBookings; ++i) {
    booking.reset();
    booking.bind(1, "BKG-2025-" + std::to_string(i));
    booking.bind(2, "Client " + std::to_string(i % 7000));
    booking.bind(3, "+2547" + std::to_string(10000000 + i % 7000));
    booking.bind(4, 1 + static_cast<int>(rng() % kStylists));
    booking.bind(5, DateOf(i * 3 * 365 / kBookings));
    booking.bind(6, statuses[rng() % 6]);
    booking.exec();
  }
  SQLite::Statement payout(db,
                           "INSERT INTO commission_payouts (voucher_no, payout_date, stylist_id, "
                           "stylist_name, amount_kes, created_at) VALUES (?, '2024-01-01', ?, "
                           "'Stylist', 1000, '2024-01-01 09:00:00');");
  for (int i = 1; i <= kPayouts; ++i) {
    payout.reset();
    payout.bind(1, "COM-2024-" + std::to_string(i));
    payout.bind(2, 1 + i % kStylists);
    payout.exec();
  }
}

void Seed(TSalonSpaDB& store) {
  std::mt19937 rng(20250101);
  TWriteTransaction tx(store);
  SeedCatalogue(store.Connection());
  SeedSales(store.Connection(), rng);
  SeedBookingsAndPayouts(store.Connection(), rng);
  tx.Commit();
  store.Connection().exec("ANALYZE;");
}

struct TTiming {
  double wall_us = 0;  // median wall time
  double cpu_us = 0;   // median CPU time of this thread (steadier on a busy machine)
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Runs the calls in turns (a, b, a, b ...) after one warm-up each, so that a busy machine
// slows both alike, and returns the median timings of each.
std::vector<TTiming> TimeInTurns(int runs, const std::vector<std::function<void()>>& calls) {
  std::vector<std::vector<double>> wall(calls.size()), cpu(calls.size());
  for (const auto& call : calls) call();
  for (int i = 0; i < runs; ++i) {
    for (size_t c = 0; c < calls.size(); ++c) {
      const double cpu_start = ThreadCpuMicros();
      const auto start = std::chrono::steady_clock::now();
      calls[c]();
      wall[c].push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
      cpu[c].push_back(ThreadCpuMicros() - cpu_start);
    }
  }
  std::vector<TTiming> out;
  for (size_t c = 0; c < calls.size(); ++c) out.push_back({Median(wall[c]), Median(cpu[c])});
  return out;
}

void Report(const char* name, const TTiming& t) {
  std::printf("%-26s %10.1f us wall %10.1f us cpu\n", name, t.wall_us, t.cpu_us);
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

int Run(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  TSalonSpaDB store((folder / "data" / "salon_spa.sqlite3").string());
  auto seed_start = std::chrono::steady_clock::now();
  Seed(store);
  const double seed_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - seed_start).count();

  size_t snapshot_bytes = 0;
  const std::vector<TTiming> reads = TimeInTurns(
      15, {[&] { snapshot_bytes = BuildStateJson(store).size(); },
           [&] {
             store.QueryDouble("SELECT COUNT(*) + SUM(total_amount_kes) FROM sales NOT INDEXED;");
           }});

  int code = 0, bare = 0;
  const std::vector<TTiming> writes = TimeInTurns(
      301, {[&] {
              TSaleRequest request;
              request.client_name = "Bench Client";
              request.client_phone = "0712345678";
              request.stylist_id = 7;
              request.services = {{3, 1, "", 0}};
              request.products = {{11, 1}};
              request.payment_method = "M-Pesa";
              request.mpesa_code = "BENCH" + std::to_string(++code);
              if (!RecordSale(store, request).ok) std::abort();
            },
            [&] {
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
  std::printf("snapshot / floor:        %.2f wall, %.2f cpu (goal <= 2); snapshot %zu bytes\n",
              reads[0].wall_us / reads[1].wall_us, reads[0].cpu_us / reads[1].cpu_us,
              snapshot_bytes);
  std::printf("checkout / bare insert:  %.2f wall, %.2f cpu (goal <= 3)\n",
              writes[0].wall_us / writes[1].wall_us, writes[0].cpu_us / writes[1].cpu_us);
  return 0;
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::temp_directory_path() / "tavora_checkout_bench";
  const int rc = tavora::Run(folder);
  if (argc <= 1) std::filesystem::remove_all(folder);
  return rc;
}
