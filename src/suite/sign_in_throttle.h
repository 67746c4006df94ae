// Sign-in throttling: at most five PIN checks in a row for one account may go wrong; after the
// fifth wrong PIN, sign-in attempts for it are refused for a minute. Every attempt is counted
// before its PIN is checked, so attempts sent in parallel cannot check more than five PINs
// between them. Thread-safe (a lock of its own, held only to count).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tavora {

class TSignInThrottle {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::seconds kPause{60};

  // Replaces the clock (tests move time forward instead of sleeping). Set before use.
  void SetClock(TClock clock) { clock_ = std::move(clock); }

  // Counts one attempt for the account before its PIN is checked; false (refuse the attempt)
  // while the account's pause runs, or while five attempts are already counted (wrong ones and
  // ones still being checked). A pause that has run out is cleared first.
  bool TryBegin(std::string_view user_id);
  // The counted attempt's PIN was wrong; the fifth wrong PIN in a row starts the pause.
  void RecordFailure(std::string_view user_id);
  // A successful sign-in clears the count.
  void RecordSuccess(std::string_view user_id);
  // The counted attempt ended without a verdict (the account changed while it was checked).
  void Cancel(std::string_view user_id);

 private:
  struct TAccount {
    int attempts = 0;  // wrong ones and ones being checked
    int failures = 0;
    std::chrono::steady_clock::time_point paused_until{};
  };
  TClock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::mutex mutex_;
  std::map<std::string, TAccount> accounts_;  // by lower-case user id
};

// One counted attempt, as a scope: an attempt that leaves scope without a verdict is cancelled,
// so no path through a sign-in can leave an account counted for good.
class TPinAttempt {
 public:
  TPinAttempt(TSignInThrottle& throttle, std::string user_id)
      : throttle_(throttle), user_id_(std::move(user_id)), taken_(throttle.TryBegin(user_id_)) {}
  ~TPinAttempt() {
    if (taken_) throttle_.Cancel(user_id_);
  }
  TPinAttempt(const TPinAttempt&) = delete;
  TPinAttempt& operator=(const TPinAttempt&) = delete;

  // False when the throttle refused the attempt.
  bool Taken() const { return taken_; }
  void Failed() { Resolve(false); }
  void Succeeded() { Resolve(true); }

 private:
  void Resolve(bool success) {
    if (!taken_) return;
    taken_ = false;
    if (success)
      throttle_.RecordSuccess(user_id_);
    else
      throttle_.RecordFailure(user_id_);
  }

  TSignInThrottle& throttle_;
  std::string user_id_;
  bool taken_;
};

}  // namespace tavora
