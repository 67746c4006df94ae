// Paystack payment references: "MERCH_" + local time as yyyymmddhhnnss + "_" + a three-digit
// suffix from 100 to 998 drawn from OpenSSL's generator. A suffix already issued in the same
// second is drawn again, so two charges never share a reference; once all 899 suffixes of a
// second are used, the next reference waits for the following second.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace tavora {

class TPaymentReferences {
 public:
  // wait_a_moment is called while every suffix of the current second is taken; the default
  // sleeps 10 ms. Tests move their clock instead.
  explicit TPaymentReferences(std::function<void()> wait_a_moment = {});

  // A reference not issued before by this object. Thread-safe. Raises std::runtime_error when
  // the random generator fails.
  std::string Next();

 private:
  std::function<void()> wait_a_moment_;
  std::mutex mutex_;
  std::string second_;            // the yyyymmddhhnnss of the suffixes below
  std::set<int> issued_suffixes_;  // issued in that second only
};

// The process's one reference source, shared by every charge.
TPaymentReferences& PaymentReferences();

// A suffix from 100 to 998, uniform, from the random generator.
int RandomReferenceSuffix();

}  // namespace tavora
