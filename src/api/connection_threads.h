// A task queue for the HTTP server that serves every connection on a thread of its own, up to a
// limit, and on shutdown waits until every connection thread has finished.
//
// Beyond the limit a connection runs on one of a few overflow threads whose requests are only
// told that the server is busy (ServingOverflow() is true there). When even those are taken, the
// accepting thread waits for a free one, so further connections queue in the kernel's listen
// queue instead of costing a thread and its stack each: thousands of idle sockets cannot
// exhaust threads or memory.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace tavora {

struct TConnectionLimits {
  int threads = 512;   // connections served at once
  int overflow = 16;   // connections beyond that, answered "busy" and closed
};

class TConnectionThreads : public httplib::TaskQueue {
 public:
  explicit TConnectionThreads(TConnectionLimits limits = {});

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

  // True on a thread that serves a connection beyond the limit.
  static bool ServingOverflow();

 private:
  void Launch(std::function<void()> fn, bool overflow);

  const TConnectionLimits limits_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  int overflow_running_ = 0;
};

}  // namespace tavora
