// A shop with years of history for the benchmarks: stylists, services, products, sales spread
// over three years, bookings and payouts, written with prepared statements inside the
// caller's transaction; and the timing helpers the benchmarks share.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tavora {

inline constexpr int kStylists = 50;
inline constexpr int kProducts = 1000;
inline constexpr int kServices = 40;
inline constexpr int kBookings = 20000;
inline constexpr int kPayouts = 2000;

void SeedCatalogue(SQLite::Database& db);
// Sales numbered first..last, dated as if the shop will have made history sales in three years.
void SeedSales(SQLite::Database& db, std::mt19937& rng, int first, int last, int history);
void SeedBookingsAndPayouts(SQLite::Database& db, std::mt19937& rng);

struct TTiming {
  double wall_us = 0;  // median wall time
  double cpu_us = 0;   // median CPU time of this thread (steadier on a busy machine)
};

double Median(std::vector<double> values);
double ThreadCpuMicros();
// Runs the calls in turns (a, b, a, b ...) after one warm-up each, so that a busy machine
// slows both alike, and returns the median timings of each.
std::vector<TTiming> TimeInTurns(int runs, const std::vector<std::function<void()>>& calls);
void Report(const char* name, const TTiming& t);
std::string CpuModel();
// A kB figure of this process's /proc/self/status ("VmRSS:", "VmHWM:"); -1 when missing.
long long ProcStatusKb(const char* field);
// Runs a benchmark in the folder named by argv[1], or in a temporary folder named name that is
// removed afterwards; returns run's exit code.
int RunInFolder(int argc, char** argv, const char* name,
                const std::function<int(const std::filesystem::path&)>& run);

}  // namespace tavora
