/*
 * Runs each connection the HTTP server hands to enqueue on a detached thread, keeping the counts
 * of serving and overflow threads and the queue of waiting connections under one mutex. A serving
 * thread works through the waiting queue before it ends, while an overflow thread marks itself so
 * its requests answer busy. Every count change notifies changed_, which both enqueue and shutdown
 * wait on.
 */
#include "api/connection_threads.h"

#include <thread>

namespace tavora {
namespace {

// Set only on overflow threads and never cleared, which holds because each overflow thread ends
// after its one connection.
thread_local bool serving_overflow = false;

}  // namespace

TConnectionThreads::TConnectionThreads(TConnectionLimits limits) : limits_(limits) {}

bool TConnectionThreads::ServingOverflow() { return serving_overflow; }

void TConnectionThreads::enqueue(std::function<void()> fn) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Blocks the accepting thread until some slot is free; with the default limits, 512 + 512 + 16 =
  // 1040 connections can be in hand before it waits.
  changed_.wait(lock, [this] {
    return running_ < limits_.threads || static_cast<int>(waiting_.size()) < limits_.waiting ||
           overflow_running_ < limits_.overflow;
  });
  if (running_ < limits_.threads) {
    ++running_;
    lock.unlock();
    return LaunchServing(std::move(fn));
  }
  if (static_cast<int>(waiting_.size()) < limits_.waiting) {
    waiting_.push_back(std::move(fn));
    return;
  }
  ++overflow_running_;
  lock.unlock();
  LaunchOverflow(std::move(fn));
}

// A serving thread goes on with the connections that wait, oldest first, before it ends.
void TConnectionThreads::LaunchServing(std::function<void()> fn) {
  std::thread([this, fn = std::move(fn)]() mutable {
    for (;;) {
      fn();
      // The lock is taken only after fn returns, so no connection is served while holding it;
      // running_ is not decremented while a connection waits, so the thread's slot passes straight
      // to that connection.
      std::lock_guard<std::mutex> guard(mutex_);
      if (waiting_.empty()) {
        --running_;
        changed_.notify_all();
        return;
      }
      fn = std::move(waiting_.front());
      waiting_.pop_front();
      changed_.notify_all();
    }
  }).detach();
}

void TConnectionThreads::LaunchOverflow(std::function<void()> fn) {
  std::thread([this, fn = std::move(fn)] {
    serving_overflow = true;
    fn();
    std::lock_guard<std::mutex> guard(mutex_);
    --overflow_running_;
    changed_.notify_all();
  }).detach();
}

void TConnectionThreads::shutdown() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns only when no thread serves and nothing waits, relying on the notify after each count
  // change.
  changed_.wait(lock, [this] {
    return running_ == 0 && overflow_running_ == 0 && waiting_.empty();
  });
}

}  // namespace tavora
