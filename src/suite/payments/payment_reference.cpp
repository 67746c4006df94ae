/*
 * Issues unique payment references by pairing the current local second with a random suffix. Next
 * keeps the suffixes handed out in that second under a mutex and clears them when the second
 * changes; PaymentReferences gives the one shared instance.
 */
#include "suite/payments/payment_reference.h"

#include <chrono>
#include <thread>

#include "common/clock.h"
#include "crypto/random.h"
#include "common/compact_time.h"

namespace tavora {
namespace {

constexpr int kFirstSuffix = 100;
constexpr int kSuffixCount = 899;  // 100 to 998

}  // namespace

int RandomReferenceSuffix() {
  // Rejection keeps the draw uniform: 65536 is not a multiple of 899.
  constexpr unsigned kUsable = 65536 - 65536 % kSuffixCount;
  for (;;) {
    const std::string bytes = RandomBytes(2);
    const unsigned value = static_cast<unsigned char>(bytes[0]) * 256u +
                           static_cast<unsigned char>(bytes[1]);
    if (value < kUsable) return kFirstSuffix + static_cast<int>(value % kSuffixCount);
  }
}

TPaymentReferences::TPaymentReferences(std::function<void()> wait_a_moment)
    : wait_a_moment_(std::move(wait_a_moment)) {
  if (!wait_a_moment_)
    wait_a_moment_ = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
}

std::string TPaymentReferences::Next() {
  std::lock_guard<std::mutex> guard(mutex_);
  for (;;) {
    const std::string second = CompactLocalTime(ClockNow(), false);
    if (second != second_) {
      second_ = second;
      issued_suffixes_.clear();
    }
    // With all 899 suffixes taken, it waits and loops to read the clock again rather than draw
    // forever.
    if (issued_suffixes_.size() < static_cast<size_t>(kSuffixCount)) {
      int suffix = RandomReferenceSuffix();
      while (issued_suffixes_.count(suffix)) suffix = RandomReferenceSuffix();
      issued_suffixes_.insert(suffix);
      return "MERCH_" + second + "_" + std::to_string(suffix);
    }
    wait_a_moment_();
  }
}

TPaymentReferences& PaymentReferences() {
  static TPaymentReferences references;
  return references;
}

}  // namespace tavora
