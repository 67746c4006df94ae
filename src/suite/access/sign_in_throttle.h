// Sign-in throttling: after five wrong PINs in a row for one account, sign-in attempts for it
// are refused for a minute. Kept in memory by the manager, under its lock (not thread-safe on
// its own).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tavora {

class TSignInThrottle {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::seconds kPause{60};

  // Replaces the clock (tests move time forward instead of sleeping).
  void SetClock(TClock clock) { clock_ = std::move(clock); }

  // True while the account's pause runs. A pause that has run out is cleared, so the account
  // again has five attempts.
  bool IsPaused(std::string_view user_id);
  // A wrong PIN: the fifth in a row starts the pause.
  void RecordFailure(std::string_view user_id);
  // A successful sign-in clears the count.
  void RecordSuccess(std::string_view user_id);

 private:
  struct TAccount {
    int failures = 0;
    std::chrono::steady_clock::time_point paused_until{};
  };
  TClock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::map<std::string, TAccount> accounts_;  // by lower-case user id
};

}  // namespace tavora
