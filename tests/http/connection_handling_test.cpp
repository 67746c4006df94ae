// The server's connection handling seen through raw sockets: the listen queue, connections
// that carry several requests, and the limit on connection threads.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <string>

#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TRunningServer;

// A TCP connection to 127.0.0.1:port that reads whole HTTP responses.
class TRawConnection {
 public:
  explicit TRawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    timeval limit{10, 0};  // a server that never answers fails the test instead of hanging it
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~TRawConnection() { close(fd_); }

  bool Connected() const { return connected_; }

  void Send(const std::string& text) {
    ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // The next response, headers and Content-Length body; "" when the connection ended first.
  std::string ReadResponse() {
    size_t head_end;
    while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!Fill()) return "";
    size_t length = 0;
    const size_t field = buffer_.find("Content-Length: ");
    if (field != std::string::npos && field < head_end)
      length = std::strtoul(buffer_.c_str() + field + 16, nullptr, 10);
    while (buffer_.size() < head_end + 4 + length)
      if (!Fill()) return "";
    std::string response = buffer_.substr(0, head_end + 4 + length);
    buffer_.erase(0, response.size());
    return response;
  }

  // True when the server has closed its end and nothing more arrives.
  bool ClosedByServer() { return buffer_.empty() && !Fill(); }

 private:
  bool Fill() {
    char chunk[4096];
    ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(got));
    return true;
  }

  int fd_;
  bool connected_ = false;
  std::string buffer_;
};

std::string GetRequest(const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The listening socket of this process on the port, or -1.
int ListeningSocketOn(int port) {
  int found = -1;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* entry = fds ? readdir(fds) : nullptr) {
    const int fd = std::atoi(entry->d_name);
    sockaddr_in address{};
    socklen_t size = sizeof address;
    int listening = 0;
    socklen_t flag_size = sizeof listening;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
        address.sin_family == AF_INET && ntohs(address.sin_port) == port &&
        getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flag_size) == 0 && listening)
      found = fd;
  }
  if (fds) closedir(fds);
  return found;
}

TEST(ConnectionHandlingTest, ListenQueueHoldsABurstOfClients) {
  TRunningServer server;
  const int fd = ListeningSocketOn(server.Port());
  ASSERT_GE(fd, 0);
  // For a listening socket the kernel reports its queue length in tcpi_sacked.
  tcp_info info{};
  socklen_t size = sizeof info;
  ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size), 0);
  EXPECT_GE(info.tcpi_sacked, 128u);
}

TEST(ConnectionHandlingTest, OneConnectionCarriesSeveralRequests) {
  TRunningServer server;
  server.Folder().WriteFile("ui/index.html", "<h1>Salon</h1>");
  TRawConnection connection(server.Port());
  ASSERT_TRUE(connection.Connected());
  connection.Send(GetRequest("/index.html"));
  const std::string page = connection.ReadResponse();
  EXPECT_TRUE(StartsWith(page, "HTTP/1.1 200")) << page;
  EXPECT_EQ(page.find("Connection: close"), std::string::npos) << page;
  connection.Send(GetRequest("/api/nothing"));
  const std::string api = connection.ReadResponse();
  EXPECT_TRUE(StartsWith(api, "HTTP/1.1 404")) << api;
  EXPECT_NE(api.find(R"({"ok":false,"error":"Route not found."})"), std::string::npos) << api;
  EXPECT_EQ(api.find("Connection: close"), std::string::npos) << api;
}

// One thread, one place in the queue: the second connection waits its turn and is served; only
// the third, beyond the queue, is told that the server is busy.
TEST(ConnectionHandlingTest, ConnectionsBeyondTheLimitWaitAndOnlyThoseBeyondTheQueueAreToldBusy) {
  std::atomic<bool> entered_once{false};
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  TSalonSpaApiThread server(
      [&](const TApiRequest&) {
        if (!entered_once.exchange(true)) entered.set_value();
        released.wait();  // holds the only connection thread
        return SendJson(R"({"ok":true})");
      },
      static_cast<uint16_t>(testing::FreePort()), {}, {}, TConnectionLimits{1, 1, 1});
  server.Start();
  ASSERT_NE(server.BoundPort().get(), 0);

  TRawConnection first(server.Port());
  first.Send(GetRequest("/api/state"));
  entered.get_future().wait();

  TRawConnection waiting(server.Port());
  waiting.Send(GetRequest("/api/state"));
  TRawConnection third(server.Port());
  third.Send(GetRequest("/api/state"));
  const std::string busy = third.ReadResponse();
  EXPECT_TRUE(StartsWith(busy, "HTTP/1.1 503")) << busy;
  EXPECT_NE(busy.find("Connection: close"), std::string::npos) << busy;
  EXPECT_NE(busy.find(R"({"ok":false,"error":"The server is busy with too many connections. )"
                      R"(Please try again in a moment."})"),
            std::string::npos)
      << busy;
  EXPECT_TRUE(third.ClosedByServer());

  release.set_value();
  const std::string served = first.ReadResponse();
  EXPECT_TRUE(StartsWith(served, "HTTP/1.1 200")) << served;
  const std::string served_later = waiting.ReadResponse();
  EXPECT_TRUE(StartsWith(served_later, "HTTP/1.1 200")) << served_later;
}

}  // namespace
}  // namespace tavora
