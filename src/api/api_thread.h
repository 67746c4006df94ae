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
#include <optional>
#include <string>
#include <thread>

#include "api/connection_threads.h"
#include "http/http_types.h"
#include "http/route_table.h"

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace tavora {

using TServeFunction = std::function<TApiReply(const TApiRequest&)>;

// How request bodies are taken in. route_for gives the row that serves method and path (nullptr
// when none does), looked up once a request, when its head arrives: its body limit and, for a
// row that takes its body piece by piece, its sink; the request handed on carries the row, so
// nothing looks it up again (unset: kDefaultMaxBodyBytes and no sink for every request).
// largest is the largest limit of any row, which also bounds bodies sent in chunks without a
// length. gate_before_body is the access gate asked before a body is read, for bodies above
// kBodyBytesBeforeGate and for rows with a sink: it sees the request without its body and
// answers when it refuses it (unset: everything passes). scratch_folder is handed to sinks.
struct TBodyLimits {
  std::function<const TRoute*(const std::string& method, const std::string& path)> route_for;
  size_t largest = kDefaultMaxBodyBytes;
  std::function<std::optional<TApiReply>(const TApiRequest& head)> gate_before_body;
  std::string scratch_folder;
};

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
  // accepted. A body above its route's limit is answered 413 before it is read.
  TSalonSpaApiThread(TServeFunction serve, uint16_t preferred_port,
                     std::function<void(uint16_t)> on_bound = {}, TBodyLimits body_limits = {},
                     TConnectionLimits connection_limits = {});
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
  // Reads a body through the library's content reader, stopping at the route's limit.
  void ReadAndHandle(const httplib::Request& req, httplib::Response& res,
                     const httplib::ContentReader& reader) const;
  void Handle(const httplib::Request& req, std::string body, httplib::Response& res,
              std::shared_ptr<TBodySink> sink = nullptr) const;
  // The answer to a request refused before its body is read (too large, or refused by the gate
  // that large and streamed bodies pass first); nullopt when the body may be read.
  std::optional<TApiReply> RefuseBeforeBody(const httplib::Request& req) const;
  std::optional<TApiReply> GateBeforeBody(const httplib::Request& req) const;
  // The row of the request being served on the calling connection thread, looked up at most
  // once per request; ForgetRoute ends the request's claim on it.
  const TRoute* RouteOf(const httplib::Request& req) const;
  void ForgetRoute() const;

  TServeFunction serve_;
  std::function<void(uint16_t)> on_bound_;
  const TBodyLimits body_limits_;
  const TConnectionLimits connection_limits_;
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
