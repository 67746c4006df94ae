// The main of every test binary: googletest's own, after lowering the PIN work factor.
//
// Hundreds of tests sign in or save staff PINs, and each new stretched hash costs tens of
// milliseconds at the production count (several times that under the sanitizers). What they
// check does not depend on the count, and checking reads the count stored with each hash, so
// they run with a low one. A test about the cost of hashing sets the production count itself
// (testing::TScopedPinIterations).
#include <gtest/gtest.h>

#include "suite/access/pin_hash.h"

namespace {

constexpr int kTestPinIterations = 1000;

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tavora::SetPinIterations(kTestPinIterations);
  return RUN_ALL_TESTS();
}
