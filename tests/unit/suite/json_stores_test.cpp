/*
 * Tests TJsonStores directly on a temporary data folder. Update applies a change under the store's
 * lock. Hold locks a set of stores and returns a TStoreHold that may save only those. SetDefault
 * supplies what an unwritten store loads as, and the saved hook is called after saves made through
 * Update and Save.
 */
#include "suite/json_stores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

// Updates from many threads at once: each one's change must survive (no lost update).
TEST(JsonStoresTest, ConcurrentUpdatesOfOneStoreAreAllKept) {
  TTempAppFolder folder;
  TJsonStores stores(folder.Path() + "data/");
  constexpr int kThreads = 4;
  constexpr int kEach = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&stores, t] {
      for (int i = 0; i < kEach; ++i)
        stores.Update(TStore::SmsLog, [&](Json& list) { list.push_back(t * 100 + i); });
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stores.Load(TStore::SmsLog).size(), static_cast<size_t>(kThreads * kEach));
}

// Two holders naming the same stores in opposite order never wait for each other.
TEST(JsonStoresTest, HoldsOfSeveralStoresTakeTheirLocksInOneOrder) {
  TTempAppFolder folder;
  TJsonStores stores(folder.Path() + "data/");
  std::atomic<int> holds{0};
  // Each thread asks for the same two stores in opposite order 2000 times; if Hold locked in the
  // order given, the two could block each other and the test would hang.
  auto hold_often = [&stores, &holds](TStore first, TStore second) {
    for (int i = 0; i < 2000; ++i) {
      // The hold is released when held leaves scope at the end of each pass.
      TStoreHold held = stores.Hold({first, second});
      ++holds;
    }
  };
  std::thread one(hold_often, TStore::Integrations, TStore::BackupConfig);
  std::thread two(hold_often, TStore::BackupConfig, TStore::Integrations);
  one.join();
  two.join();
  EXPECT_EQ(holds.load(), 4000);
}

TEST(JsonStoresTest, AHoldSavesOnlyTheStoresItHolds) {
  TTempAppFolder folder;
  TJsonStores stores(folder.Path() + "data/");
  TStoreHold held = stores.Hold({TStore::Business});
  held.Save(TStore::Business, Json{{"name", "Kinyozi"}});
  // Saving a store outside the hold throws logic_error and writes nothing.
  EXPECT_THROW(held.Save(TStore::Tickets, Json::array()), std::logic_error);
  EXPECT_EQ(held.Load(TStore::Business)["name"], "Kinyozi");
  EXPECT_EQ(stores.Load(TStore::Tickets), Json::array());  // nothing written
}

TEST(JsonStoresTest, RegisteredDefaultsAndTheSavedHook) {
  TTempAppFolder folder;
  TJsonStores stores(folder.Path() + "data/");
  stores.SetDefault(TStore::Integrations, [] { return Json{{"simNetwork", "Safaricom"}}; });
  std::vector<TStore> saved;
  stores.SetSavedHook([&saved](TStore store, const Json&) { saved.push_back(store); });
  EXPECT_EQ(stores.Load(TStore::Integrations)["simNetwork"], "Safaricom");
  EXPECT_EQ(stores.Load(TStore::Tickets), Json::array());  // unregistered: empty, by its root
  stores.Update(TStore::Integrations, [](Json& doc) { doc["simNetwork"] = "Airtel"; });
  stores.Save(TStore::Tickets, Json::array());
  EXPECT_EQ(stores.Load(TStore::Integrations)["simNetwork"], "Airtel");
  // The loads never call the hook; the Update and the Save each call it once, in that order.
  EXPECT_EQ(saved, (std::vector<TStore>{TStore::Integrations, TStore::Tickets}));
}

}  // namespace
}  // namespace tavora
