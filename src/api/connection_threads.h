// A task queue for the HTTP server that serves every connection on a thread of its own, up to a
// limit, and on shutdown waits until every connection has been served.
//
// Beyond the limit a connection waits its turn in a bounded queue: a thread that has finished
// its connection takes the next waiting one, so a burst is served late rather than refused.
// Beyond the queue a connection runs on one of a few overflow threads whose requests are only
// told that the server is busy (ServingOverflow() is true there). When even those are taken, the
// accepting thread waits for a free one, so further connections queue in the kernel's listen
// queue instead of costing a thread and its stack each: thousands of idle sockets cannot
// exhaust threads or memory.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace tavora {

struct TConnectionLimits {
  int threads = 512;  // connections served at once
  int waiting = 512;  // connections beyond that, waiting for a free thread
  int overflow = 16;  // connections beyond those, answered "busy" and closed
};

class TConnectionThreads : public httplib::TaskQueue {
 public:
  explicit TConnectionThreads(TConnectionLimits limits = {});

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

  // True on a thread that serves a connection beyond the limit and the queue.
  static bool ServingOverflow();

 private:
  void LaunchServing(std::function<void()> fn);
  void LaunchOverflow(std::function<void()> fn);

  const TConnectionLimits limits_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  int overflow_running_ = 0;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace tavora
