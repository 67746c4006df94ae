/*
 * Implements TStopSignal by blocking SIGINT and SIGTERM in the constructing thread and taking them
 * with sigwait on a watcher thread. The first signal sets requested_, writes one byte to a pipe
 * and runs the handler; later ones are ignored. Wait and WaitHandle observe the pipe, and the
 * destructor sets closing_ and sends SIGTERM to the watcher so it returns.
 */
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/stop_signal.h"

namespace tavora {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

TStopSignal::TStopSignal() {
  // The pipe is made before the mask and the thread, so a failure throws with nothing else to
  // undo.
  if (pipe2(pipe_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  signal(SIGPIPE, SIG_IGN);
  sigset_t set = StopSignals();
  // Blocked before the thread starts, so the watcher inherits the mask that sigwait needs.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watcher_ = std::thread([this] { Watch(); });
}

TStopSignal::~TStopSignal() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    closing_ = true;
  }
  // The watcher sits in sigwait; a signal aimed at it alone wakes it without touching others.
  pthread_kill(watcher_.native_handle(), SIGTERM);
  watcher_.join();
  close(pipe_[0]);
  close(pipe_[1]);
}

void TStopSignal::Watch() {
  sigset_t set = StopSignals();
  for (;;) {
    int signal_number = 0;
    if (sigwait(&set, &signal_number) != 0) continue;
    std::function<void()> handler;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (closing_) return;
      // Repeat signals after the first are swallowed, so the handler runs at most once.
      if (requested_) continue;
      requested_ = true;
      // Copied under the lock and called outside it, so the handler may call SetHandler without
      // deadlocking.
      handler = handler_;
    }
    // The byte is never read back, so the descriptor stays readable for every later wait.
    char byte = 1;
    while (write(pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    if (handler) handler();
  }
}

bool TStopSignal::Requested() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return requested_;
}

bool TStopSignal::Wait(int timeout_ms) const {
  pollfd fd{pipe_[0], POLLIN, 0};
  int rc;
  do {
    // A negative timeout makes poll wait with no limit.
    rc = poll(&fd, 1, timeout_ms);
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

void TStopSignal::SetHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> guard(mutex_);
  handler_ = std::move(handler);
}

}  // namespace tavora
