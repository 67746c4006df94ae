/*
 * Keeps one count of wrong PINs in a row per lower-cased account id; IsPaused clears a pause once
 * it has run out, and a success erases the entry.
 */
#include "suite/access/sign_in_throttle.h"

#include "common/text.h"

namespace tavora {

bool TSignInThrottle::IsPaused(std::string_view user_id) {
  auto it = accounts_.find(LowerAscii(user_id));
  if (it == accounts_.end() || it->second.failures < kMaxFailures) return false;
  if (clock_() < it->second.paused_until) return true;
  accounts_.erase(it);
  return false;
}

void TSignInThrottle::RecordFailure(std::string_view user_id) {
  TAccount& account = accounts_[LowerAscii(user_id)];
  // Only the fifth failure sets the end time; later failures leave it unchanged.
  if (++account.failures == kMaxFailures) account.paused_until = clock_() + kPause;
}

void TSignInThrottle::RecordSuccess(std::string_view user_id) {
  accounts_.erase(LowerAscii(user_id));
}

}  // namespace tavora
