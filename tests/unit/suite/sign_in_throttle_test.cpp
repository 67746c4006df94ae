#include "suite/sign_in_throttle.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

// One wrong PIN, counted as the sign-in route counts it.
bool WrongPin(TSignInThrottle& throttle, const char* user) {
  if (!throttle.TryBegin(user)) return false;
  throttle.RecordFailure(user);
  return true;
}

TEST(SignInThrottleTest, ThrottlePausesAnAccountAfterFiveWrongPinsForAMinute) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  TSignInThrottle throttle;
  throttle.SetClock([&now] { return now; });
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(WrongPin(throttle, "usr-1"));
  ASSERT_TRUE(throttle.TryBegin("USR-1"));
  throttle.RecordSuccess("USR-1");  // a success starts the count again
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(WrongPin(throttle, "usr-1"));
  EXPECT_FALSE(throttle.TryBegin("usr-1"));
  EXPECT_TRUE(throttle.TryBegin("usr-2"));
  now += std::chrono::seconds(59);
  EXPECT_FALSE(throttle.TryBegin("usr-1"));
  now += std::chrono::seconds(1);
  EXPECT_TRUE(WrongPin(throttle, "usr-1"));  // the pause is over: five fresh attempts
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(WrongPin(throttle, "usr-1"));
  EXPECT_FALSE(throttle.TryBegin("usr-1"));
}

// Attempts still being checked count too: a burst takes five, whatever their PINs turn out to be.
TEST(SignInThrottleTest, AttemptsBeingCheckedCountAgainstTheFive) {
  TSignInThrottle throttle;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(throttle.TryBegin("usr-1"));
  EXPECT_FALSE(throttle.TryBegin("usr-1"));
  throttle.Cancel("usr-1");  // an attempt abandoned without a verdict gives its place back
  EXPECT_TRUE(throttle.TryBegin("usr-1"));
  throttle.RecordSuccess("usr-1");
  EXPECT_TRUE(throttle.TryBegin("usr-1"));
}

TEST(SignInThrottleTest, AnAttemptLeftWithoutAVerdictIsCancelled) {
  TSignInThrottle throttle;
  for (int i = 0; i < 5; ++i) {
    TPinAttempt attempt(throttle, "usr-1");
    ASSERT_TRUE(attempt.Taken());
  }
  TPinAttempt failed(throttle, "usr-1");
  failed.Failed();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(WrongPin(throttle, "usr-1"));
  TPinAttempt refused(throttle, "usr-1");
  EXPECT_FALSE(refused.Taken());
}

}  // namespace
}  // namespace tavora
