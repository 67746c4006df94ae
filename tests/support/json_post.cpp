/*
 * Sends requests to the test server in two ways. PostJson goes through the server's HTTP client.
 * RawExchange uses a bare loopback socket, so a test controls every byte of the head and body.
 */
#include "support/json_post.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tavora::testing {

TPostAnswer PostJson(TRunningServer& server, const std::string& path, const std::string& body) {
  auto res = server.Client().Post(path.c_str(), body, "application/json");
  // No response at all gives status 0 and an empty body.
  if (!res) return {};
  return {res->status, res->body};
}

std::string RawExchange(int port, const std::string& head, const std::string& body) {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  // The five-second send and receive limits bound a test in which the server neither reads nor
  // closes.
  timeval limit{5, 0};
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // MSG_NOSIGNAL makes a write to a closed connection fail instead of raising SIGPIPE.
    send(sock, head.data(), head.size(), MSG_NOSIGNAL);
    for (size_t sent = 0; sent < body.size();) {
      const ssize_t n = send(sock, body.data() + sent, body.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;  // the server stopped reading: its answer is waiting
      sent += static_cast<size_t>(n);
    }
    char buf[4096];
    // Reads until the server closes the connection, an error occurs or the receive limit expires.
    for (ssize_t n; (n = recv(sock, buf, sizeof buf, 0)) > 0;) answer.append(buf, n);
  }
  close(sock);
  return answer;
}

}  // namespace tavora::testing
