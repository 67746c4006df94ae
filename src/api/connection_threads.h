// A task queue for the HTTP server that serves every connection on a thread of its own and,
// on shutdown, waits until every connection thread has finished.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>

namespace tavora {

class TConnectionThreads : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

}  // namespace tavora
