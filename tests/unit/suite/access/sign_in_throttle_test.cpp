/*
 * Tests the sign-in throttle on an injected clock: wrong-PIN failures are counted per account id
 * whatever its letter case, a success resets the count, and the fifth failure in a row pauses only
 * that account for sixty seconds.
 */
#include "suite/access/sign_in_throttle.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(SignInThrottleTest, ThrottlePausesAnAccountAfterFiveWrongPinsForAMinute) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  TSignInThrottle throttle;
  throttle.SetClock([&now] { return now; });
  for (int i = 0; i < 4; ++i) throttle.RecordFailure("usr-1");
  EXPECT_FALSE(throttle.IsPaused("usr-1"));
  throttle.RecordSuccess("USR-1");  // a success starts the count again
  for (int i = 0; i < 4; ++i) throttle.RecordFailure("usr-1");
  EXPECT_FALSE(throttle.IsPaused("usr-1"));
  // This is the fifth failure; given in upper case, it counts toward the same account.
  throttle.RecordFailure("USR-1");
  EXPECT_TRUE(throttle.IsPaused("usr-1"));
  EXPECT_FALSE(throttle.IsPaused("usr-2"));
  now += std::chrono::seconds(59);
  EXPECT_TRUE(throttle.IsPaused("usr-1"));
  now += std::chrono::seconds(1);
  // At exactly sixty seconds the pause is over.
  EXPECT_FALSE(throttle.IsPaused("usr-1"));
  throttle.RecordFailure("usr-1");  // the pause is over: five fresh attempts
  EXPECT_FALSE(throttle.IsPaused("usr-1"));
}

}  // namespace
}  // namespace tavora
