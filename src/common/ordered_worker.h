// One stage of a pipeline: a thread that runs a step on each item handed to it, in the order
// the items came, while the caller goes on producing the next ones. The queue is bounded, so a
// fast producer waits instead of piling up memory. The first error a step throws stops the
// stage: later items are dropped, and Push and Finish throw that error to the producer.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace tavora {

template <typename TItem>
class TOrderedWorker {
 public:
  using TStep = std::function<void(TItem&)>;

  TOrderedWorker(size_t capacity, TStep step)
      : capacity_(capacity < 1 ? 1 : capacity), step_(std::move(step)), thread_([this] { Run(); }) {}

  // Stops taking items and waits for the thread; errors no one asked for are dropped.
  ~TOrderedWorker() {
    Close();
    if (thread_.joinable()) thread_.join();
  }
  TOrderedWorker(const TOrderedWorker&) = delete;
  TOrderedWorker& operator=(const TOrderedWorker&) = delete;

  // Queues the item, waiting while the queue is full; throws the stage's error once it failed.
  void Push(TItem item) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return queue_.size() < capacity_ || error_; });
    if (error_) std::rethrow_exception(error_);
    queue_.push_back(std::move(item));
    changed_.notify_all();
  }

  // Waits until every queued item went through the step; throws the stage's error.
  void Finish() {
    Close();
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  void Close() {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
    changed_.notify_all();
  }

  void Run() {
    for (;;) {
      TItem item;
      {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return !queue_.empty() || closed_; });
        if (queue_.empty() || error_) return;
        item = std::move(queue_.front());
        queue_.pop_front();
        changed_.notify_all();
      }
      try {
        step_(item);
      } catch (...) {
        std::lock_guard<std::mutex> guard(lock_);
        error_ = std::current_exception();
        queue_.clear();
        changed_.notify_all();
      }
    }
  }

  const size_t capacity_;
  TStep step_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<TItem> queue_;
  bool closed_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: starts once everything it reads is built
};

}  // namespace tavora
