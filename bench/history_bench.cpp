// Figures that do not slow down with history, and reads that do not hold up sales.
//
// 1. The state snapshot (read as a GET does: on the read connection, in one read transaction)
//    at 200,000 sales against one plain scan of the sales table (the floor the snapshot used
//    to sit above when it summed every sale), and at 1,000,000 sales in turns with a second
//    shop of 10,000.
// 2. A checkout's latency (p50/p99) on the 1,000,000-sale shop, alone and while two threads
//    read the state snapshot without pause, in turns.
//
// Usage: history_bench [database folder]   (default: a fresh folder under the temp folder)
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "api/state_snapshot.h"
#include "shop_history.h"
#include "store/checkout.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

constexpr int kHistory = 1000000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Adds sales first..last in one transaction written behind the store's back, as an import
// would: the store counts its totals again at the next read.
void GrowTo(TSalonSpaDB& store, std::mt19937& rng, int first, int last) {
  const auto start = std::chrono::steady_clock::now();
  store.Connection().exec("BEGIN IMMEDIATE;");
  if (first == 1) {
    SeedCatalogue(store.Connection());
    SeedBookingsAndPayouts(store.Connection(), rng);
  }
  SeedSales(store.Connection(), rng, first, last, kHistory);
  store.Connection().exec("COMMIT;");
  store.Connection().exec("ANALYZE;");
  // The shop's own commits keep the write-ahead log short (SQLite checkpoints as it goes); an
  // import of a million rows leaves it huge until the next checkpoint, and every read then looks
  // each page up in it. Measure the shop as it runs, not in the minutes after an import.
  store.Connection().exec("PRAGMA wal_checkpoint(TRUNCATE);");
  std::printf("seeded sales %d..%d in %.1f s\n", first, last, Seconds(start));
}

std::function<void()> Snapshot(TSalonSpaDB& store) {
  return [&store] { store.WithReader([](TSalonSpaDB& reader) { BuildStateJson(reader); }); };
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * (values.size() - 1))];
}

// Checkout latencies in microseconds, each under a lock standing in for the salon lock.
std::vector<double> Checkouts(TSalonSpaDB& store, std::mutex& salon_lock, int count, int& code) {
  std::vector<double> latencies;
  for (int i = 0; i < count; ++i) {
    TSaleRequest request;
    request.client_name = "Bench Client";
    request.client_phone = "0712345678";
    request.stylist_id = 7;
    request.services = {{3, 1, "", 0}};
    request.products = {{11, 1}};
    request.payment_method = "M-Pesa";
    request.mpesa_code = "BENCH" + std::to_string(++code);
    const auto start = std::chrono::steady_clock::now();
    {
      std::lock_guard<std::mutex> guard(salon_lock);
      if (!RecordSale(store, request).ok) std::abort();
    }
    latencies.push_back(Seconds(start) * 1e6);
  }
  return latencies;
}

// Checkouts alone and under reads, in turns of 100 (ten turns each), so a change in the
// machine's load falls on both alike. Two threads read snapshots without pause during the
// loaded turns and stand still (no snapshot in progress) during the idle ones.
void CheckoutUnderReads(TSalonSpaDB& store) {
  std::mutex salon_lock;
  int code = 0;
  Checkouts(store, salon_lock, 50, code);  // warm-up
  std::atomic<bool> stop{false}, reading{false};
  std::atomic<int> in_snapshot{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t)
    readers.emplace_back([&] {
      while (!stop) {
        if (!reading) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        ++in_snapshot;
        store.WithReader([](TSalonSpaDB& reader) { BuildStateJson(reader); });
        --in_snapshot;
        ++reads;
      }
    });
  std::vector<double> idle, loaded;
  double loaded_seconds = 0;
  for (int turn = 0; turn < 10; ++turn) {
    reading = false;
    while (in_snapshot > 0) std::this_thread::yield();
    for (double us : Checkouts(store, salon_lock, 100, code)) idle.push_back(us);
    reading = true;
    while (in_snapshot == 0) std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    for (double us : Checkouts(store, salon_lock, 100, code)) loaded.push_back(us);
    loaded_seconds += Seconds(start);
  }
  stop = true;
  for (auto& reader : readers) reader.join();
  std::printf("checkout idle:             p50 %8.0f us  p99 %8.0f us\n", Percentile(idle, 0.5),
              Percentile(idle, 0.99));
  std::printf("checkout under reads:      p50 %8.0f us  p99 %8.0f us  (%.0f snapshots/s)\n",
              Percentile(loaded, 0.5), Percentile(loaded, 0.99), reads / loaded_seconds);
  std::printf("checkout p99 loaded/idle:  %.2f (goal <= 2)\n",
              Percentile(loaded, 0.99) / Percentile(idle, 0.99));
}

int Run(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  // Two shops from the same seed: the small one stays at 10,000 sales and is timed in turns
  // with the grown one, so a change in the machine's load falls on both alike.
  TSalonSpaDB small((folder / "small" / "data" / "salon_spa.sqlite3").string());
  TSalonSpaDB store((folder / "grown" / "data" / "salon_spa.sqlite3").string());
  std::mt19937 small_rng(20250101), rng(20250101);
  std::printf("machine: %s, %u hardware threads, SQLite %s\n", CpuModel().c_str(),
              std::thread::hardware_concurrency(), sqlite3_libversion());

  GrowTo(small, small_rng, 1, 10000);
  GrowTo(store, rng, 1, 10000);
  GrowTo(store, rng, 10001, 200000);
  const std::vector<TTiming> at_200k = TimeInTurns(
      15, {Snapshot(store), [&] {
             store.QueryDouble("SELECT COUNT(*) + SUM(total_amount_kes) FROM sales NOT INDEXED;");
           }});
  GrowTo(store, rng, 200001, kHistory);
  const std::vector<TTiming> small_and_grown = TimeInTurns(15, {Snapshot(small), Snapshot(store)});
  const TTiming& at_10k = small_and_grown[0];
  const TTiming& at_1m = small_and_grown[1];

  Report("snapshot, 10,000 sales", at_10k);
  Report("snapshot, 200,000 sales", at_200k[0]);
  Report("sales scan, 200,000 (floor)", at_200k[1]);
  Report("snapshot, 1,000,000 sales", at_1m);
  std::printf("snapshot 200k / floor:     %.2f wall, %.2f cpu (goal <= 0.25)\n",
              at_200k[0].wall_us / at_200k[1].wall_us, at_200k[0].cpu_us / at_200k[1].cpu_us);
  std::printf("snapshot 1M / 10k:         %.2f wall, %.2f cpu (goal <= 1.5)\n",
              at_1m.wall_us / at_10k.wall_us, at_1m.cpu_us / at_10k.cpu_us);
  CheckoutUnderReads(store);
  return 0;
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  return tavora::RunInFolder(argc, argv, "tavora_history_bench", tavora::Run);
}
