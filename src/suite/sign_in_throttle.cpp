/*
 * Counts sign-in attempts per lower-cased user id in a map guarded by one mutex. Attempts rise in
 * TryBegin and fall only in Cancel, and a success erases the account.
 */
#include "suite/sign_in_throttle.h"

#include "common/text.h"

namespace tavora {

bool TSignInThrottle::TryBegin(std::string_view user_id) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The lookup creates the entry. For example, five failures at time t pause until t+60s: a try at
  // t+30s is refused, and one at t+61s resets the account and counts as attempt one.
  TAccount& account = accounts_[LowerAscii(user_id)];
  if (account.failures >= kMaxFailures) {
    if (clock_() < account.paused_until) return false;
    account = TAccount();
  }
  if (account.attempts >= kMaxFailures) return false;
  ++account.attempts;
  return true;
}

void TSignInThrottle::RecordFailure(std::string_view user_id) {
  std::lock_guard<std::mutex> guard(mutex_);
  TAccount& account = accounts_[LowerAscii(user_id)];
  // Only the fifth failure sets the pause time.
  if (++account.failures == kMaxFailures) account.paused_until = clock_() + kPause;
}

void TSignInThrottle::RecordSuccess(std::string_view user_id) {
  std::lock_guard<std::mutex> guard(mutex_);
  accounts_.erase(LowerAscii(user_id));
}

void TSignInThrottle::Cancel(std::string_view user_id) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = accounts_.find(LowerAscii(user_id));
  if (it == accounts_.end()) return;
  if (it->second.attempts > 0) --it->second.attempts;
  // An account with nothing counted is erased, so the map does not keep it.
  if (it->second.attempts == 0 && it->second.failures == 0) accounts_.erase(it);
}

}  // namespace tavora
