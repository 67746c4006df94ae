/*
 * Checks that OpenInBrowser launches the xdg-open found through PATH, hands it the URL as a single
 * unaltered argument, and returns false when PATH holds no such program. TPathOverride narrows
 * PATH to one temporary folder and restores it on destruction. The first test writes an xdg-open
 * shell script that records its arguments in a file, then polls for that file instead of assuming
 * the helper has finished when OpenInBrowser returns.
 */
#include "platform/browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

// Points PATH at one folder for the life of the object.
class TPathOverride {
 public:
  explicit TPathOverride(const std::string& folder) {
    // When PATH is unset, old_ stays empty, and the destructor then sets PATH to an empty string.
    if (const char* old = std::getenv("PATH")) old_ = old;
    // The overwrite flag 1 replaces PATH outright, so only this folder is searched.
    setenv("PATH", folder.c_str(), 1);
  }
  ~TPathOverride() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(BrowserTest, UrlTravelsAsOneArgumentWithoutAShell) {
  TTempAppFolder folder;
  // The stand-in helper writes each argument on a line of its own.
  folder.WriteFile("bin/xdg-open",
                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                   "/bin/mv \"$0.tmp\" \"$0.args\"\n");
  // Mode 0755 makes the script executable; a PATH lookup would not run it otherwise.
  chmod((folder.Path() + "bin/xdg-open").c_str(), 0755);
  TPathOverride path(folder.Path() + "bin");
  // The URL carries ; & $( ) and a space, each of which a shell would split on or act on.
  std::string url = "http://127.0.0.1:19022/?a=1;touch pwned&b=$(id) c";
  ASSERT_TRUE(OpenInBrowser(url));

  std::string recorded;
  // Polls at most 400 times, 10 ms apart (about 4 s). The script writes a .tmp file and renames
  // it, so the .args file is either absent or complete, and an empty read just means the helper
  // has not finished yet.
  for (int i = 0; i < 400 && recorded.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(folder.Path() + "bin/xdg-open.args");
    std::stringstream text;
    text << in.rdbuf();
    recorded = text.str();
  }
  // Exactly one line equal to the URL proves it arrived as one argument.
  EXPECT_EQ(recorded, url + "\n");
}

TEST(BrowserTest, MissingHelperIsReported) {
  TTempAppFolder folder;
  // PATH names only an empty folder, so no xdg-open can be found.
  TPathOverride path(folder.Path());
  EXPECT_FALSE(OpenInBrowser("http://127.0.0.1:19022/"));
}

}  // namespace
}  // namespace tavora
