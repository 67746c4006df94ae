// The client book at scale: 10,000 saved customers and 200,000 sales, a tenth of them naming a
// customer. Times the customer save (an edit and a new one), the chair's search, the client card
// and the customers list on the records store, and, for comparison, reading and rewriting the
// same customers as one JSON file (how earlier releases kept them). Also times the one-off move of
// such a file into the records at upgrade. Medians of wall and thread CPU time.
//
// Usage: customers_bench [folder]   (a temporary folder when none is given)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

#include "shop_history.h"
#include "common/clock.h"
#include "store/client_card.h"
#include "store/customers.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

constexpr int kCustomers = 10000;
constexpr int kSales = 200000;

std::string CustomerId(int i) {
  char id[32];
  std::snprintf(id, sizeof id, "CUST-20260101%09d", i);
  return id;
}

TCustomerRecord SeedCustomer(int i) {
  TCustomerRecord c;
  c.id = CustomerId(i);
  c.name = "Customer " + std::to_string(i);
  c.phone = "+2547" + std::to_string(10000000 + i);
  c.email = "customer" + std::to_string(i) + "@example.com";
  c.address = "Moi Avenue, Nairobi";
  c.notes = "Prefers the corner chair";
  c.updated_at = "2026-01-01 09:00:00";
  return c;
}

// The customers as an earlier release's file: most recently saved first.
std::string CustomersFileText(TSalonSpaDB& store) {
  return CompactJson(CustomerListJson(store));
}

void Seed(TSalonSpaDB& store) {
  std::mt19937 rng(7);
  store.Connection().exec("BEGIN IMMEDIATE;");
  SeedCatalogue(store.Connection());
  SeedSales(store.Connection(), rng, 1, kSales, kSales);
  store.Connection().exec("UPDATE sales SET customer_id = printf('CUST-20260101%09d', id / 10) "
                          "WHERE id % 10 = 0;");
  store.Connection().exec("COMMIT;");
  for (int i = 0; i < kCustomers; ++i) {
    TCustomerRecord c = SeedCustomer(i);
    SaveCustomer(store, c, {});
  }
  store.Connection().exec("ANALYZE; PRAGMA wal_checkpoint(TRUNCATE);");
}

int Run(const std::filesystem::path& folder) {
  TSalonSpaDB store((folder / "data" / "salon_spa.sqlite3").string());
  const auto seeding = std::chrono::steady_clock::now();
  Seed(store);
  std::printf("%d customers, %d sales seeded in %.1f s (%s)\n", kCustomers, kSales,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - seeding).count(),
              CpuModel().c_str());

  const std::string file = (folder / "customers.json").string();
  const std::string text = CustomersFileText(store);
  int edits = 0, added = 0;
  const auto timings = TimeInTurns(
      30, {[&] {
             TCustomerRecord c = SeedCustomer(7);
             c.phone = std::to_string(++edits);
             SaveCustomer(store, c, {});
           },
           [&] {
             TCustomerRecord c = SeedCustomer(kCustomers + ++added);
             SaveCustomer(store, c, {});
           },
           [&] { store.WithReader([](TSalonSpaDB& r) { SearchClients(r, "Customer 12"); }); },
           [&] { store.WithReader([](TSalonSpaDB& r) { SearchClients(r, "0710001"); }); },
           [&] { store.WithReader([](TSalonSpaDB& r) { SearchClients(r, "c"); }); },
           [&] {
             store.WithReader([](TSalonSpaDB& r) {
               ClientCardFigures(r, CustomerId(1234), TodayDate());
             });
           },
           [&] { store.WithReader([](TSalonSpaDB& r) { CustomerListJson(r); }); },
           [&] {
             std::ofstream(file, std::ios::binary | std::ios::trunc)
                 << CompactJson(ParseJsonOrDiscarded(text));
           }});
  Report("save a customer (edit)", timings[0]);
  Report("save a new customer", timings[1]);
  Report("search by name", timings[2]);
  Report("search by phone digits", timings[3]);
  Report("search, one letter", timings[4]);
  Report("client card (20 sales)", timings[5]);
  Report("customers list", timings[6]);
  Report("earlier releases: rewrite the customers file", timings[7]);

  // The move of such a file into the records, as the upgrade runs it.
  SQLite::Database moved((folder / "moved.sqlite3").string(),
                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  moved.exec(CreateTableSql(kCustomerTable));
  const auto start = std::chrono::steady_clock::now();
  SQLite::Transaction tx(moved);
  ImportCustomersFile(moved, file);
  tx.commit();
  std::printf("move the customers file into the records: %.1f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  return 0;
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  return tavora::RunInFolder(argc, argv, "tavora_customers_bench", tavora::Run);
}
