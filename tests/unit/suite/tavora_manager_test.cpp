/*
 * Checks what TTavoraManager builds at construction and how its background cycles start. The slug
 * is trimmed and lowercased, the name trimmed, and the base folder given a trailing slash. The
 * data, updates and backups folders are created, and update, hardware and session state begin
 * empty or current. A started scheduler must run cycles, and destroying a manager during its
 * initial wait must run none.
 */
#include "suite/tavora_manager.h"

#include "suite/suite_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

TEST(TavoraManagerTest, IdentityFoldersAndInitialState) {
  testing::TTempAppFolder folder;
  // The trailing slash is stripped so the test shows the manager adds it back.
  std::string base = folder.Path().substr(0, folder.Path().size() - 1);  // no trailing slash
  TTavoraManager manager("  Tavora-Salon-SPA ", " Tavora Salon ", base, 19030);
  EXPECT_EQ(manager.AppSlug(), "tavora-salon-spa");
  EXPECT_EQ(manager.AppName(), "Tavora Salon");
  EXPECT_EQ(manager.BaseDir(), folder.Path());
  EXPECT_EQ(manager.Port(), 19030);
  EXPECT_EQ(manager.MachineId(), ComputeMachineId(folder.Path()));
  EXPECT_FALSE(manager.LanAddress().empty());
  for (const char* sub : {"data", "updates", "backups"})
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + sub)) << sub;
  EXPECT_EQ(DataPath(manager.Identity(), "tavora_rbac.json"),
            folder.Path() + "data/tavora_rbac.json");
  EXPECT_EQ(BackupsFolder(manager.Identity()), folder.Path() + "backups");
  EXPECT_EQ(manager.Updates().Snapshot().status, "up_to_date");
  EXPECT_EQ(manager.Updates().Snapshot().latest_version, "1.2.0");
  EXPECT_EQ(manager.Hardware().Text(), R"({"printers":[],"modems":[]})");
  EXPECT_TRUE(manager.Access().Sessions().empty());
}

TEST(TavoraManagerTest, SchedulerAndOneShotRunBackgroundCycles) {
  // Polls every 10 ms for up to 400 rounds, about four seconds, until at least two cycles have
  // started.
  TSuiteFixture suite(TManagerTiming{5, 5});
  suite.Manager().StartBackgroundCheck();
  for (int i = 0; i < 400 && suite.Manager().BackgroundCyclesStarted() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(suite.Manager().BackgroundCyclesStarted(), 2);
}

// The one-shot thread waits before its cycle; shutting down during that wait must end it
// without running the cycle on a freed manager.
TEST(TavoraManagerTest, ShutdownDuringThePauseRunsNoCycle) {
  testing::TTempAppFolder folder;
  for (int i = 0; i < 3; ++i) {
    // Each iteration starts the check twice and then destroys the manager while it is still
    // waiting. This repeats three times in the same folder, and no cycle may have started.
    TTavoraManager manager("s", "n", folder.Path(), 1, {}, TManagerTiming{60000, 60000});
    manager.StartBackgroundCheck();
    manager.StartBackgroundCheck();
    EXPECT_EQ(manager.BackgroundCyclesStarted(), 0);
  }
}

}  // namespace
}  // namespace tavora
