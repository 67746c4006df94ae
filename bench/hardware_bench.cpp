// Hardware scan and printing against real components: a private print scheduler (cupsd) with a
// raw queue writing to a file, and simulated modems on pseudo-terminals. Reports medians of the
// scan with no serial ports and with two answering modems, and of a print job from the call to
// the scheduler's reply and to the last byte at the device.
//
// Usage: hardware_bench [rounds]   (default 15)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/printers.h"
#include "suite/hardware/hardware_scan.h"
#include "support/cups_scheduler.h"
#include "support/simulated_modem.h"

namespace tavora {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double MedianOf(int rounds, const std::function<double()>& measure) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) times.push_back(measure());
  return Median(times);
}

double TimeScan(const std::string& dev_root) {
  auto start = Clock::now();
  std::string answer = ScanHardware("", dev_root);
  return Milliseconds(Clock::now() - start);
}

void Report(const char* label, double ms) {
  std::printf("%-44s %9.1f ms\n", label, ms);
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  using namespace tavora;
  namespace fs = std::filesystem;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

  testing::TCupsScheduler scheduler({{"receipt", true}});
  testing::TCupsClientEnvironment client(scheduler.Address());

  const std::string no_ports = testing::MakeTempFolder("bench-dev");
  Report("scan, no serial ports", MedianOf(rounds, [&] { return TimeScan(no_ports); }));

  testing::TSimulatedModem first, second(testing::ModemAnswering("SIM800", "490154203237518"));
  const std::string two_modems = testing::MakeTempFolder("bench-dev");
  fs::create_symlink(first.PortPath(), two_modems + "/ttyUSB0");
  fs::create_symlink(second.PortPath(), two_modems + "/ttyUSB1");
  Report("scan, two answering modems", MedianOf(rounds, [&] { return TimeScan(two_modems); }));

  const std::string receipt(1500, 'x');  // a 42-column receipt is about this long
  const std::string folder = testing::MakeTempFolder("bench-print");
  const std::string file = folder + "/print.txt";
  std::ofstream(file, std::ios::binary) << receipt;
  std::vector<double> to_reply, to_device;
  for (int i = 0; i < rounds; ++i) {
    scheduler.ClearReceived();
    auto start = Clock::now();
    TPrintOutcome outcome = PrintFile("receipt", file, "Receipt");
    to_reply.push_back(Milliseconds(Clock::now() - start));
    if (!outcome.ok) {
      std::fprintf(stderr, "print failed: %s\n", outcome.error.c_str());
      return 1;
    }
    scheduler.WaitForBytes("receipt", receipt.size());
    to_device.push_back(Milliseconds(Clock::now() - start));
  }
  Report("print 1.5 KB, call to scheduler's reply", Median(to_reply));
  Report("print 1.5 KB, call to last byte at device", Median(to_device));

  for (const auto& path : {no_ports, two_modems, folder}) fs::remove_all(path);
  return 0;
}
