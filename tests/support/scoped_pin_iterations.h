// Sets the PIN work factor of new hashes for the life of the object, then restores it.
#pragma once

#include "suite/access/pin_hash.h"

namespace tavora::testing {

class TScopedPinIterations {
 public:
  explicit TScopedPinIterations(int iterations) : before_(PinIterations()) {
    SetPinIterations(iterations);
  }
  ~TScopedPinIterations() { SetPinIterations(before_); }
  TScopedPinIterations(const TScopedPinIterations&) = delete;
  TScopedPinIterations& operator=(const TScopedPinIterations&) = delete;

 private:
  int before_;
};

}  // namespace tavora::testing
