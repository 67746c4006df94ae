// A gtest fixture for suites that print through the private test scheduler.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/cups_scheduler.h"

namespace tavora::testing {

// A test suite sharing one private scheduler (starting one costs about a second) with four raw
// queues: "front" (the default), "Back-Office", "paused" (stopped) and "closed" (refusing jobs).
// Each test starts with the queues' received bytes cleared and the client pointed at it.
class TCupsSuiteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scheduler_ = new TCupsScheduler({{"front", true},
                                     {"Back-Office", false},
                                     {"paused", false, true},
                                     {"closed", false, false, false}});
  }
  static void TearDownTestSuite() {
    delete scheduler_;
    scheduler_ = nullptr;
  }
  void SetUp() override {
    scheduler_->ClearReceived();
    client_ = std::make_unique<TCupsClientEnvironment>(scheduler_->Address());
  }
  void TearDown() override { client_.reset(); }

  static inline TCupsScheduler* scheduler_ = nullptr;
  std::unique_ptr<TCupsClientEnvironment> client_;
};

}  // namespace tavora::testing
