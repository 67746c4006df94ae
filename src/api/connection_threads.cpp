#include "api/connection_threads.h"

#include <thread>

namespace tavora {
namespace {

thread_local bool serving_overflow = false;

}  // namespace

TConnectionThreads::TConnectionThreads(TConnectionLimits limits) : limits_(limits) {}

bool TConnectionThreads::ServingOverflow() { return serving_overflow; }

void TConnectionThreads::enqueue(std::function<void()> fn) {
  bool overflow = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] {
      return running_ < limits_.threads || overflow_running_ < limits_.overflow;
    });
    overflow = running_ >= limits_.threads;
    ++(overflow ? overflow_running_ : running_);
  }
  Launch(std::move(fn), overflow);
}

void TConnectionThreads::Launch(std::function<void()> fn, bool overflow) {
  std::thread([this, fn = std::move(fn), overflow] {
    serving_overflow = overflow;
    fn();
    std::lock_guard<std::mutex> guard(mutex_);
    --(overflow ? overflow_running_ : running_);
    changed_.notify_all();
  }).detach();
}

void TConnectionThreads::shutdown() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return running_ == 0 && overflow_running_ == 0; });
}

}  // namespace tavora
