// Start-up of the whole program: time from process start to the first answered request, and
// the resident memory of the idle server. Each run starts the built program headless on a
// temporary application folder, reads the address it prints, asks for the page, then ends it
// with SIGTERM.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/program_process.h"

namespace {

using namespace std::chrono_literals;
using tavora::testing::TProgramProcess;

std::string MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavora-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  std::filesystem::create_directories(pattern + "/ui");
  std::ofstream(pattern + "/ui/index.html") << "<!doctype html><title>Salon</title>";
  return pattern + "/";
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// One start: returns seconds until the page answered; adds the idle resident memory to rss.
double StartOnce(const std::string& folder, double& rss_kib) {
  auto start = std::chrono::steady_clock::now();
  TProgramProcess program(TAVORA_PROGRAM, {"--headless"}, folder);
  std::string url = program.WaitForUrl(30s);
  if (url.empty()) throw std::runtime_error("program did not start: " + program.Errors());
  httplib::Client client("127.0.0.1", tavora::testing::PortOfUrl(url));
  auto page = client.Get("/");
  if (!page || page->status != 200) throw std::runtime_error("page not served");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::this_thread::sleep_for(500ms);  // let it settle into idle
  rss_kib += static_cast<double>(ResidentKiB(program.Pid()));
  program.Signal(SIGTERM);
  program.WaitForExit(30s);
  return seconds;
}

void Run(benchmark::State& state, bool fresh_folder) {
  std::string folder = MakeFolder();
  if (!fresh_folder) {
    double ignored = 0;
    StartOnce(folder, ignored);  // creates the database once
  }
  double rss_kib = 0;
  for (auto _ : state) {
    if (fresh_folder) {
      state.PauseTiming();
      std::filesystem::remove_all(folder + "data");
      state.ResumeTiming();
    }
    state.SetIterationTime(StartOnce(folder, rss_kib));
  }
  state.counters["idle_rss_KiB"] = benchmark::Counter(rss_kib, benchmark::Counter::kAvgIterations);
  std::filesystem::remove_all(folder);
}

void BM_FirstStartToFirstAnswer(benchmark::State& state) {
  Run(state, true);
}
void BM_RestartOnExistingDatabase(benchmark::State& state) {
  Run(state, false);
}

BENCHMARK(BM_FirstStartToFirstAnswer)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartOnExistingDatabase)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
