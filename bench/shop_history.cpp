/*
 * Builds the benchmark shop and the timing helpers the benchmarks share. The seeders write rows
 * with prepared statements that are reset and rebound for each row, and they open no transaction
 * themselves. SeedSales and SeedBookingsAndPayouts draw from the caller's generator, so the seed
 * and the order of these calls fix the data. TimeInTurns alternates the calls and keeps the
 * medians, and RunInFolder picks the folder, runs the benchmark, and removes the folder only when
 * it defaulted to the temp folder.
 */
#include "shop_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "store/sales.h"

namespace tavora {
namespace {

const char* const kCategories[] = {"Hair Styling", "Braiding", "Barbering", "Nails",
                                   "Spa & Massage", "Colour", "Facials"};

// Maps a day index to a date that is always valid, since the day never passes 28. For example,
// index 400 gives year 2024 and in_year 35, so the month is 1 + 35/31 = 2 and the day is 1 + 35 %
// 28 = 8, giving "2024-02-08". An in_year of 364 gives month 12.
std::string DateOf(int day_index) {
  // Three years of business days, oldest first.
  const int year = 2023 + day_index / 365;
  const int in_year = day_index % 365;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, 1 + in_year / 31 % 12,
                1 + in_year % 28);
  return buf;
}

}  // namespace

void SeedCatalogue(SQLite::Database& db) {
  SQLite::Statement stylist(db,
                            "INSERT INTO stylists (stylist_name, phone, specialty, chair_no, "
                            "commission_pct, active, created_at) VALUES (?, ?, 'Braids', ?, 40, "
                            "1, '2023-01-01 09:00:00');");
  // Chairs cycle through 1..12 (stylist 12 gets "Chair 1"), so several stylists share a chair.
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
    // The price of 300 + 50·i matches the service_amount computed in SeedSales, so a sold
    // service's price equals its catalogue price (service 1 is 350).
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

// Each sale makes five draws from rng in a fixed order. The product is drawn even when the sale
// has none, so the sequence does not depend on with_product, and a seed always gives the same rows
// for the same first..last.
void SeedSales(SQLite::Database& db, std::mt19937& rng, int first, int last, int history) {
  SQLite::Statement sale(
      db,
      "INSERT INTO sales (receipt_no, sale_date, client_name, client_phone, stylist_id, "
      "stylist_name, service_id, service_name, service_category, service_amount_kes, product_id, "
      "product_name, product_qty, product_amount_kes, items_json, total_amount_kes, "
      "commission_pct, commission_kes, payment_method, mpesa_amount_kes, cash_amount_kes, "
      "mpesa_ref, change_given_kes, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?, ?, ?, ?, ?, 40, ?, ?, ?, ?, ?, ?, '', ?);");
  for (int i = first; i <= last; ++i) {
    const int stylist = 1 + static_cast<int>(rng() % kStylists);
    const int service = 1 + static_cast<int>(rng() % kServices);
    const bool with_product = rng() % 3 == 0;
    const int product = 1 + static_cast<int>(rng() % kProducts);
    const double service_amount = 300.0 + 50 * service;
    const double product_amount = with_product ? 500.0 : 0.0;
    const double total = service_amount + product_amount;
    std::vector<TSaleLineItem> items{{.kind = "service",
                                      .ref_id = service,
                                      .code = "SRV-" + std::to_string(service),
                                      .name = "Service " + std::to_string(service),
                                      .category = kCategories[service % 7],
                                      .qty = 1,
                                      .unit_price_kes = service_amount,
                                      .line_total_kes = service_amount}};
    if (with_product)
      items.push_back({.kind = "product",
                       .ref_id = product,
                       .code = "RTL-" + std::to_string(product),
                       .name = "Product " + std::to_string(product),
                       .category = "Oils & Serums",
                       .qty = 2,
                       .unit_price_kes = 250,
                       .line_total_kes = 500});
    const bool mpesa = rng() % 2 == 0;
    // This spreads sale numbers over three years of day indexes. With history 1,000,000, sale
    // 250,000 gets index 273, which is "2023-09-22", and sale 1,000,000 gets index 1095, which is
    // "2026-01-01". The 3LL keeps i·1095 in 64 bits.
    const std::string date = DateOf(static_cast<int>(i * 3LL * 365 / history));
    char receipt[32];
    // The receipt has the sale's year and i padded to at least four digits. Since i is distinct
    // within a run, receipt numbers are too.
    std::snprintf(receipt, sizeof receipt, "SLN-%s-%.4d", date.substr(0, 4).c_str(), i);
    int col = 1;
    sale.reset();
    sale.bind(col++, receipt);
    sale.bind(col++, date);
    // Names repeat every 6,000 sales, so the same clients return across the history.
    sale.bind(col++, "Client " + std::to_string(i % 6000));
    // Every fifth sale has an empty phone.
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
    // Commission is 40% of the service only, matching the literal commission_pct of 40 in the
    // statement.
    sale.bind(col++, service_amount * 0.4);
    sale.bind(col++, mpesa ? "M-Pesa" : "Cash");
    sale.bind(col++, mpesa ? total : 0.0);
    // Cash sales record 100 more than the total as tendered, and 100 as change.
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
  // Bookings are spread over the same three years: i·1095/20,000 stays within int, and the last
  // booking gets index 1095.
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
    // Payouts go to stylists 2..50, then 1, in turn, since 1 + i % 50 wraps.
    payout.bind(2, 1 + i % kStylists);
    payout.exec();
  }
}

// Takes a copy so it can sort. For an even count this returns the upper middle value. The vector
// must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// This is CPU time of the calling thread only, so waiting on I/O or other threads does not count.
double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

std::vector<TTiming> TimeInTurns(int runs, const std::vector<std::function<void()>>& calls) {
  std::vector<std::vector<double>> wall(calls.size()), cpu(calls.size());
  // One untimed warm-up per call, so first-use costs such as a cold cache stay out of the medians.
  for (const auto& call : calls) call();
  for (int i = 0; i < runs; ++i) {
    // Calls alternate within each round, so slowdowns from load on the machine land on every call
    // alike.
    for (size_t c = 0; c < calls.size(); ++c) {
      // CPU is read outside the wall clock, so both spans cover the call itself.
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
  std::printf("%-46s %10.1f us wall %10.1f us cpu\n", name, t.wall_us, t.cpu_us);
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

long long ProcStatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
  return -1;
}

int RunInFolder(int argc, char** argv, const char* name,
                const std::function<int(const std::filesystem::path&)>& run) {
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / name;
  const int rc = run(folder);
  // A folder given on the command line is kept, so a later run can reuse it; only the temporary
  // one is removed.
  if (argc <= 1) std::filesystem::remove_all(folder);
  return rc;
}

}  // namespace tavora
