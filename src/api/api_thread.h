// TSalonSpaApiThread: the local HTTP server of the back office.
//
// Binds on all IPv4 interfaces from the preferred port upwards (16 attempts), serves each
// connection on a thread of its own up to a limit (see TConnectionThreads), keeps connections
// open for further requests for a short while, and hands each request to the serve function it
// was built with (the request pipeline that the composition root puts together). It owns no
// store, lock or suite manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "api/connection_threads.h"
#include "http/http_types.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tavora {

using TServeFunction = std::function<TApiReply(const TApiRequest&)>;

class TSalonSpaApiThread {
 public:
  static constexpr int kBindAttempts = 16;
  // Connections the kernel holds while every connection thread is busy: a burst of clients
  // waits in this queue instead of for a SYN retry a second later.
  static constexpr int kListenBacklog = 512;
  // A connection with no further request for this long is closed, and none serves more than
  // kKeepAliveRequests requests.
  static constexpr int kKeepAliveSeconds = 2;
  static constexpr int kKeepAliveRequests = 100;

  // serve is called on the connection threads, many at once; it must be thread-safe and
  // outlive this object. on_bound, when set, is told the port before the first connection is
  // accepted.
  TSalonSpaApiThread(TServeFunction serve, uint16_t preferred_port,
                     std::function<void(uint16_t)> on_bound = {},
                     TConnectionLimits limits = {});
  // Stops the server and waits for the thread and every connection.
  ~TSalonSpaApiThread();

  TSalonSpaApiThread(const TSalonSpaApiThread&) = delete;
  TSalonSpaApiThread& operator=(const TSalonSpaApiThread&) = delete;

  void Start();
  // The port being bound or served; grows by one per failed binding attempt.
  uint16_t Port() const { return port_.load(); }
  // Becomes ready once binding has ended: the port this server listens on, or 0 when all
  // sixteen attempts failed (or the server was stopped first).
  std::shared_future<uint16_t> BoundPort() const { return bound_port_; }
  // True while a server is bound and accepting.
  bool Listening() const { return listening_.load(); }
  // Deactivates the server; the thread body then ends. Safe to call more than once.
  void StopServer();
  // Waits until the thread body has ended.
  void WaitFor();

 private:
  void Run();
  std::unique_ptr<httplib::Server> NewServer();
  void Handle(const httplib::Request& req, httplib::Response& res) const;

  TServeFunction serve_;
  std::function<void(uint16_t)> on_bound_;
  const TConnectionLimits limits_;
  // The socket the library created for the binding attempt under way.
  std::atomic<int> listen_socket_{-1};
  std::atomic<uint16_t> port_;
  std::promise<uint16_t> bound_promise_;
  std::shared_future<uint16_t> bound_port_;

  std::mutex server_mutex_;
  std::unique_ptr<httplib::Server> server_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> listening_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace tavora
