// Stop requests from outside the program (SIGINT, SIGTERM on POSIX).
//
// The object turns the signals into an ordinary event: they are blocked for the creating thread
// and every thread started after it, and one watcher thread takes them synchronously, so no code
// runs in a signal handler. Waiting code polls WaitHandle() or calls Wait().
#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace tavora {

class TStopSignal {
 public:
  // Must be created on the main thread before any other thread starts, so that every later
  // thread inherits the blocked signals. Also ignores SIGPIPE (a closed stdout must not kill
  // the program before its orderly end). Only one object may exist at a time.
  TStopSignal();
  // Ends the watcher thread; stop signals arriving later stay pending and are dropped at exit.
  ~TStopSignal();

  TStopSignal(const TStopSignal&) = delete;
  TStopSignal& operator=(const TStopSignal&) = delete;

  // True once a stop was requested. Thread-safe.
  bool Requested() const;
  // Waits up to timeout_ms (negative = forever) for a stop request; true when one was made.
  bool Wait(int timeout_ms) const;
  // A descriptor that becomes (and stays) readable once a stop was requested.
  int WaitHandle() const { return pipe_[0]; }
  // Runs on the watcher thread right after a request, for code that waits where it cannot poll
  // (a blocking library call). An empty function removes it. Thread-safe.
  void SetHandler(std::function<void()> handler);

 private:
  void Watch();

  int pipe_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::function<void()> handler_;
  bool requested_ = false;
  bool closing_ = false;
  std::thread watcher_;
};

}  // namespace tavora
