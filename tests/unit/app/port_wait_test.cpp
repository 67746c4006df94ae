#include "app/port_wait.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "platform/tcp_probe.h"

namespace tavora {
namespace {

TEST(PortWaitTest, StartPortOfUrl) {
  struct Case {
    const char* url;
    int port;
  } cases[] = {
      {"http://127.0.0.1:19022/", 19022},
      {"http://127.0.0.1:19025", 19025},
      {"http://127.0.0.1/", 19000},  // no port
      {"http://127.0.0.1: 8080 /x", 8080},
      {"127.0.0.1:5000/", 5000},  // no scheme
      {"http://127.0.0.1:0/", 19000},
      {"http://127.0.0.1:65535/", 65535},
      {"http://127.0.0.1:65536/", 19000},
      {"http://127.0.0.1:-5/", 19000},
      {"http://127.0.0.1:abc/", 19000},
      {"http://127.0.0.1:80:81/", 19000},  // the text after the first ':' is "80:81"
      {"", 19000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(StartPortOf(c.url), c.port);
  }
}

TEST(PortWaitTest, ProbesSixteenPortsPerPassAndWraps) {
  std::vector<uint16_t> probed;
  auto probe = [&](uint16_t port) {
    probed.push_back(port);
    return port == 3;
  };
  EXPECT_EQ(WaitForServer("http://127.0.0.1:65530/", kPortWaitBudget, probe, [] { return true; }),
            "http://127.0.0.1:3/");
  EXPECT_EQ(probed.front(), 65530);
  EXPECT_EQ(probed.size(), 10u);  // 65530..65535, 0, 1, 2, 3
}

TEST(PortWaitTest, BudgetCountsPassesAndFailureKeepsTheUrl) {
  int probes = 0;
  int pauses = 0;
  std::string url = WaitForServer(
      "http://127.0.0.1:19022/", kPortWaitBudget, [&](uint16_t) { return ++probes, false; },
      [&] { return ++pauses, true; });
  EXPECT_EQ(url, "http://127.0.0.1:19022/");
  EXPECT_EQ(probes, 163 * kPortsPerPass);  // 6500 counted down by 40
  EXPECT_EQ(pauses, 162);                  // no pointless pause after the last pass
}

TEST(PortWaitTest, StopRequestEndsTheWaitEarly) {
  int probes = 0;
  std::string url = WaitForServer(
      "http://127.0.0.1:19022/", kPortWaitBudget, [&](uint16_t) { return ++probes, false; },
      [] { return false; });
  EXPECT_EQ(url, "http://127.0.0.1:19022/");
  EXPECT_EQ(probes, kPortsPerPass);
}

// A listening socket on 127.0.0.1 whose three ports below answer nothing.
struct TListenerAboveQuietPorts {
  int fd = -1;
  uint16_t port = 0;
  TListenerAboveQuietPorts() {
    for (int attempt = 0; attempt < 50 && fd < 0; ++attempt) {
      fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t length = sizeof address;
      bind(fd, reinterpret_cast<sockaddr*>(&address), length);
      listen(fd, 4);
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
      port = ntohs(address.sin_port);
      bool quiet_below = port > 1024;
      for (int below = 1; below <= 3 && quiet_below; ++below)
        quiet_below = !ProbeLocalPort(static_cast<uint16_t>(port - below));
      if (!quiet_below) {
        close(fd);
        fd = -1;
      }
    }
  }
  ~TListenerAboveQuietPorts() {
    if (fd >= 0) close(fd);
  }
};

TEST(PortWaitTest, FindsTheServerOnAHigherPort) {
  TListenerAboveQuietPorts listener;
  ASSERT_GE(listener.fd, 0);
  std::string read_at_start = LocalUrl(listener.port - 3);
  EXPECT_EQ(WaitForServer(read_at_start, kPortWaitBudget, ProbeLocalPort, [] { return true; }),
            LocalUrl(listener.port));
}

}  // namespace
}  // namespace tavora
