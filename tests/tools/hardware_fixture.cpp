// The tests' private print scheduler and a simulated modem as a program of their own, for tests
// written in other languages (the browser tests). Starts the scheduler with the same four raw
// queues as the C++ hardware tests and one answering modem, prints one JSON line saying where
// they are, and keeps them until its standard input closes (or SIGTERM / SIGINT), then removes
// everything it made.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "support/cups_scheduler.h"
#include "support/simulated_modem.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void RequestStop(int) {
  stop_requested = 1;
}

// Returns once standard input reaches its end or a stop signal came.
void WaitForStop() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &action, nullptr);
  char buffer[256];
  while (!stop_requested) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 200) <= 0) continue;
    if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
  }
}

}  // namespace

int main() {
  using namespace tavora::testing;
  try {
    TCupsScheduler scheduler({{"front", true},
                              {"Back-Office", false},
                              {"paused", false, true},
                              {"closed", false, false, false}});
    TSimulatedModem modem;
    nlohmann::json devices = nlohmann::json::object();
    for (const char* queue : {"front", "Back-Office", "paused", "closed"})
      devices[queue] = scheduler.DeviceUri(queue).substr(sizeof "capture:" - 1);
    nlohmann::json ready{
        {"cupsServer", scheduler.Address()}, {"devices", devices}, {"modemPort", modem.PortPath()}};
    std::printf("%s\n", ready.dump().c_str());
    std::fflush(stdout);
    WaitForStop();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "hardware fixture: %s\n", error.what());
    return 1;
  }
  return 0;
}
