// The built program as a whole: start, answer, and the orderly end in each way it can come.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/controller.h"
#include "app/host.h"
#include "common/text.h"
#include "support/program_process.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using namespace std::chrono_literals;
using testing::TProgramProcess;
using testing::TTempAppFolder;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The write-ahead log is gone or empty once the store was closed with its checkpoint.
bool WalIsEmpty(const TTempAppFolder& folder) {
  std::error_code ec;
  auto size = std::filesystem::file_size(folder.DatabasePath() + "-wal", ec);
  return ec || size == 0;
}

// Another program listening on the preferred port: the program has to move up, and must print its
// own address, not the port where this one answers. A test run beside this one may hold the port
// for a moment (its own program starting there): wait for it to be free, up to ten seconds.
struct TPreferredPortBlocker {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  bool held = false;
  TPreferredPortBlocker() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPreferredPort);
    for (int attempt = 0; attempt < 100 && !held; ++attempt) {
      held = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 4) == 0;
      if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~TPreferredPortBlocker() { close(fd); }
};

TEST(ProgramTest, HeadlessServesAndEndsInOrderOnStopSignals) {
  TPreferredPortBlocker blocker;
  if (!blocker.held) GTEST_SKIP() << "port 19022 stayed taken by another program";
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    TTempAppFolder folder;
    folder.WriteFile("ui/index.html", "<p>salon</p>");
    TProgramProcess program(TAVORA_PROGRAM, {" --HEADLESS "}, folder.Path());
    std::string url = program.WaitForUrl(60s);
    ASSERT_FALSE(url.empty()) << program.Errors();
    int port = testing::PortOfUrl(url);
    if (port >= kPreferredPort + 16) GTEST_SKIP() << "ports 19022-19037 are all taken";
    EXPECT_GT(port, kPreferredPort);  // the preferred port is held above

    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "<p>salon</p>");

    program.Signal(signal_number);
    auto status = program.WaitForExit(30s);
    ASSERT_TRUE(status) << "still running after the stop signal";
    ASSERT_TRUE(WIFEXITED(*status)) << program.Errors();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << program.Errors();
    EXPECT_TRUE(WalIsEmpty(folder));
  }
}

TEST(ProgramTest, ClosedWebViewWindowEndsTheProgramInOrder) {
  TTempAppFolder folder;
  std::filesystem::copy_file(TAVORA_WEBVIEW_STUB, folder.Path() + "libtavora_webview.so");
  TProgramProcess program(TAVORA_PROGRAM, {}, folder.Path());
  auto status = program.WaitForExit(60s);
  ASSERT_TRUE(status) << "still running after the window closed";
  ASSERT_TRUE(WIFEXITED(*status)) << program.Errors();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << program.Errors();
  EXPECT_TRUE(WalIsEmpty(folder));
  std::string call = ReadFile(folder.Path() + "webview_call.txt");
  EXPECT_TRUE(StartsWith(call, std::string(kWindowTitle) + "\nhttp://127.0.0.1:")) << call;
  EXPECT_TRUE(EndsWith(call, "\n1380\n860\n" + folder.Path() + "\n\n")) << call;
}

TEST(ProgramTest, WithoutWebViewTheBrowserOpensAndTheControllerWaits) {
  TTempAppFolder folder;
  folder.WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.args\"\n");
  chmod((folder.Path() + "bin/xdg-open").c_str(), 0755);
  const char* path = std::getenv("PATH");
  TProgramProcess program(TAVORA_PROGRAM, {}, folder.Path(),
                          {"PATH=" + folder.Path() + "bin:" + (path ? path : "/usr/bin:/bin")});
  std::string url = program.WaitForUrl(60s);
  ASSERT_FALSE(url.empty()) << program.Errors();
  EXPECT_NE(program.Output().find(ControllerText(kWindowTitle, url)), std::string::npos);
  for (int i = 0; i < 200 && ReadFile(folder.Path() + "bin/xdg-open.args").empty(); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ReadFile(folder.Path() + "bin/xdg-open.args"), url + "\n");

  program.Signal(SIGTERM);
  auto status = program.WaitForExit(30s);
  ASSERT_TRUE(status) << "still running after the stop signal";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << program.Errors();
  EXPECT_TRUE(WalIsEmpty(folder));
}

TEST(ProgramTest, UnopenableDatabaseEndsWithAnError) {
  TTempAppFolder folder;
  std::filesystem::create_directories(folder.DatabasePath());  // a folder where the file belongs
  TProgramProcess program(TAVORA_PROGRAM, {"--headless"}, folder.Path());
  auto status = program.WaitForExit(60s);
  ASSERT_TRUE(status) << "still running with an unopenable database";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_NE(WEXITSTATUS(*status), 0);
  EXPECT_NE(program.Errors().find("the database " + folder.DatabasePath() + " could not be opened"),
            std::string::npos)
      << program.Errors();
  EXPECT_EQ(program.Output(), "");
}

}  // namespace
}  // namespace tavora
