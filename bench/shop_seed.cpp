// Writes a shop with years of history into a folder, for the load scripts (bench/load/) that
// drive the program itself on it: the full catalogue of the benchmarks (50 stylists, 40
// services, 1,000 products), the given number of sales over three years, 20,000 bookings and
// 2,000 payouts.
//
// Usage: shop_seed FOLDER [sales]   (default 200000; FOLDER/data/salon_spa.sqlite3 is replaced)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "shop_history.h"
#include "store/salon_db.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [sales]\n", argv[0]);
    return 2;
  }
  const int sales = argc > 2 ? std::atoi(argv[2]) : 200000;
  const std::filesystem::path data = std::filesystem::path(argv[1]) / "data";
  std::filesystem::remove_all(data);
  tavora::TSalonSpaDB store((data / "salon_spa.sqlite3").string());
  std::mt19937 rng(20250101);
  {
    tavora::TWriteTransaction tx(store);
    tavora::SeedCatalogue(store.Connection());
    tavora::SeedSales(store.Connection(), rng, 1, sales, sales);
    tavora::SeedBookingsAndPayouts(store.Connection(), rng);
    tx.Commit();
  }
  store.Connection().exec("ANALYZE;");
  std::printf("seeded %d sales, %d stylists, %d services, %d products, %d bookings, %d payouts\n",
              sales, tavora::kStylists, tavora::kServices, tavora::kProducts, tavora::kBookings,
              tavora::kPayouts);
  return 0;
}
