// The orderly end applies a prepared update: the apply script runs on a copy of a program once
// the server and the records store are closed.
#include "app/orderly_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/salon_server.h"
#include "store/salon_db.h"
#include "suite/updates/apply_script.h"
#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

// Gives empty text for a missing file, so the polling loop below can treat empty as not yet
// written.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(OrderlyEndTest, APendingUpdateIsAppliedAfterTheStoreIsClosed) {
  testing::TTempAppFolder folder;
  testing::TScopedEnv config_home("XDG_CONFIG_HOME", folder.Path() + "config");
  std::unique_ptr<TSalonSpaDB> store = std::make_unique<TSalonSpaDB>(folder.DatabasePath());
  std::unique_ptr<TSalonServer> server = std::make_unique<TSalonServer>(
      *store, folder.Path(), static_cast<uint16_t>(testing::FreePort()), TDesktopActions{});
  server->Start();
  // Gets both owning pointers so Run can reset them; the two EXPECT_FALSE checks show that it
  // does.
  TOrderlyEnd end(server, store);

  std::string program = folder.Path() + "salon-program";
  folder.WriteFile("salon-program", "old\n");
  // The new program is a shell script that writes its arguments into its own path plus ".started".
  // That shows both where it was installed and what it received.
  folder.WriteFile("updates/new.bin", "#!/bin/sh\necho \"$@\" > \"$0.started\"\n");
  server->Manager().Updates().SetReady(WriteApplyScript(folder.Path() + "updates/",
                                                        folder.Path() + "updates/new.bin",
                                                        {program, {"--port", "a b"}, 0}));
  end.Run();
  EXPECT_FALSE(server);
  EXPECT_FALSE(store);

  // The apply script may finish after Run returns, so the test polls up to 200 times at 25 ms,
  // about 5 seconds.
  for (int i = 0; i < 200 && ReadFile(program + ".started").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // "a b" arrives as one argument, but echo joins all arguments with spaces, so the line reads
  // --port a b. The old program survives as .bak.
  EXPECT_EQ(ReadFile(program + ".started"), "--port a b\n");
  EXPECT_EQ(ReadFile(program + ".bak"), "old\n");
  EXPECT_TRUE(std::filesystem::exists(program));
}

}  // namespace
}  // namespace tavora
