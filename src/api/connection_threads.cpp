#include "api/connection_threads.h"

#include <thread>

namespace tavora {

void TConnectionThreads::enqueue(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    ++running_;
  }
  std::thread([this, fn = std::move(fn)] {
    fn();
    std::lock_guard<std::mutex> guard(mutex_);
    if (--running_ == 0) idle_.notify_all();
  }).detach();
}

void TConnectionThreads::shutdown() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace tavora
