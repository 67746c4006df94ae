#include "platform/self_stop.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tavora {

void RequestStopSoon(int delay_ms) {
  std::thread([delay_ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    // To the process, not this thread: the stop signals are blocked here and taken by the
    // watcher thread.
    kill(getpid(), SIGTERM);
  }).detach();
}

}  // namespace tavora
