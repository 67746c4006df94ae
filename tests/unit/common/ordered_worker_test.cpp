// The pipeline stage: items go through in the order given, and the first failure stops the
// stage and reaches the producer.
#include "common/ordered_worker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavora {
namespace {

// The items 0 to 199 reach the callback in push order, and after Finish returns all of them have
// been handled.
TEST(OrderedWorkerTest, EveryItemGoesThroughInOrder) {
  std::vector<int> seen;
  TOrderedWorker<int> stage(1, [&](int& item) { seen.push_back(item); });
  for (int i = 0; i < 200; ++i) stage.Push(i);
  stage.Finish();
  ASSERT_EQ(seen.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
}

// The callback throws on item 3. A later Push rethrows that error to the producer, Finish throws
// again, and no item after 3 is handled.
TEST(OrderedWorkerTest, TheFirstFailureStopsTheStageAndReachesTheProducer) {
  std::vector<int> seen;
  TOrderedWorker<int> stage(2, [&](int& item) {
    if (item == 3) throw std::runtime_error("disk full");
    seen.push_back(item);
  });
  std::string pushed_error;
  try {
    for (int i = 0; i < 1000; ++i) stage.Push(i);
  } catch (const std::runtime_error& error) {
    pushed_error = error.what();
  }
  EXPECT_EQ(pushed_error, "disk full");
  EXPECT_THROW(stage.Finish(), std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

// The stage is destroyed without Finish after its callback has thrown. The destructor waits for
// the callback and lets no error escape, so steps is exactly 1.
TEST(OrderedWorkerTest, LeavingEarlyWaitsForTheThreadWithoutThrowing) {
  int steps = 0;
  {
    TOrderedWorker<int> stage(4, [&](int&) {
      ++steps;
      throw std::runtime_error("never asked for");
    });
    stage.Push(1);
  }
  EXPECT_EQ(steps, 1);
}

}  // namespace
}  // namespace tavora
