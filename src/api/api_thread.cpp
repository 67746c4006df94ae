#include "api/api_thread.h"

#include <httplib.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "api/connection_threads.h"
#include "http/refusal.h"

namespace tavora {
namespace {

TApiRequest ToApiRequest(const httplib::Request& req, std::string body, const TRoute* route,
                         std::shared_ptr<TBodySink> sink = nullptr) {
  TApiRequest out;
  out.route = route;
  out.routed = true;
  out.body_sink = std::move(sink);
  out.method = req.method;
  out.path = req.path;
  size_t q = req.target.find('?');
  if (q != std::string::npos) out.query = req.target.substr(q + 1);
  out.body = std::move(body);
  for (const auto& [name, value] : req.headers) out.headers.emplace(name, value);
  out.remote_addr = req.remote_addr;
  return out;
}

void StreamFile(const std::string& path, const std::string& content_type,
                httplib::Response& res) {
  auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
  std::error_code ec;
  auto size = static_cast<size_t>(std::filesystem::file_size(path, ec));
  if (ec || !*file) {
    res.status = 404;
    res.set_content("Not found", "text/html");
    return;
  }
  res.set_content_provider(
      size, content_type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
        char buf[64 * 1024];
        file->clear();
        file->seekg(static_cast<std::streamoff>(offset));
        size_t want = std::min(length, sizeof buf);
        file->read(buf, static_cast<std::streamsize>(want));
        std::streamsize got = file->gcount();
        if (got <= 0) return false;
        return sink.write(buf, static_cast<size_t>(got));
      });
}

// An already encoded body goes through a content provider: the library compresses plain
// bodies itself when the client accepts it, and must not do so twice.
void SendEncoded(std::string body, const std::string& content_type, httplib::Response& res) {
  auto shared = std::make_shared<std::string>(std::move(body));
  res.set_content_provider(shared->size(), content_type,
                           [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                             return sink.write(shared->data() + offset,
                                               std::min(length, shared->size() - offset));
                           });
}

// The declared Content-Length; 0 when absent or not a number (the library then reads none).
size_t DeclaredLength(const httplib::Request& req) {
  const std::string text = req.get_header_value("Content-Length");
  size_t length = 0;
  std::from_chars(text.data(), text.data() + text.size(), length);
  return length;
}

// Methods whose bodies the server reads itself, chunk by chunk, up to the route's limit. The
// library would read a chunked body of any other method whole; those are refused unread.
bool ReadsBodyInChunks(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

bool IsChunked(const httplib::Request& req) {
  return req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
}

// Answers and asks for the connection to be closed: after a busy or too-large answer the
// connection carries nothing more (an unread body must never be taken for the next request).
void AnswerAndClose(const TApiReply& reply, httplib::Response& res) {
  res.status = reply.status;
  res.set_header("Connection", "close");
  res.set_header("Cache-Control", "no-cache");
  res.set_content(reply.body, reply.content_type);
}

// A connection beyond the thread limit.
void AnswerBusy(httplib::Response& res) {
  AnswerAndClose(
      SendError("The server is busy with too many connections. Please try again in a moment.", 503),
      res);
}

// The row of the request in progress on this connection thread. A connection's requests are
// served one after another on its thread, from the head's checks to the answer, so the row
// found when the head arrived is the row for the rest of the request.
struct TRouteInProgress {
  const void* server = nullptr;
  std::string method;
  std::string path;
  const TRoute* route = nullptr;
};
thread_local TRouteInProgress route_in_progress;

TApiReply TooLarge() { return RefusalAnswer({TRefusalKind::TooLarge, kRequestTooLargeMessage}); }

void AnswerTooLarge(httplib::Response& res) { AnswerAndClose(TooLarge(), res); }

void AnswerNotJson(httplib::Response& res) {
  AnswerAndClose(RefusalAnswer({TRefusalKind::BadRequest, kBodyNotJsonMessage}), res);
}

}  // namespace

TSalonSpaApiThread::TSalonSpaApiThread(TServeFunction serve, uint16_t preferred_port,
                                       std::function<void(uint16_t)> on_bound,
                                       TBodyLimits body_limits,
                                       TConnectionLimits connection_limits)
    : serve_(std::move(serve)),
      on_bound_(std::move(on_bound)),
      body_limits_(std::move(body_limits)),
      connection_limits_(connection_limits),
      port_(preferred_port),
      bound_port_(bound_promise_.get_future().share()) {}

TSalonSpaApiThread::~TSalonSpaApiThread() {
  StopServer();
  WaitFor();
}

void TSalonSpaApiThread::Start() { thread_ = std::thread([this] { Run(); }); }

std::unique_ptr<httplib::Server> TSalonSpaApiThread::NewServer() {
  auto server = std::make_unique<httplib::Server>();
  server->new_task_queue = [limits = connection_limits_] {
    return new TConnectionThreads(limits);
  };
  server->set_keep_alive_timeout(kKeepAliveSeconds);
  server->set_keep_alive_max_count(kKeepAliveRequests);
  // An answer goes out as two writes (head, then body). On a kept-alive connection Nagle's rule
  // holds the body until the head is acknowledged, and the browser delays that acknowledgement
  // by up to 40 ms: every answer after the first would wait for it.
  server->set_tcp_nodelay(true);
  // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
  // program share a port that is already taken instead of moving to the next one. The socket is
  // kept so that Run can widen its listen queue once bound.
  server->set_socket_options([this](int sock) {
    listen_socket_ = sock;
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Bodies are bounded before they are read: the pre-routing handler runs before the library
  // reads a body and refuses one whose length is above its route's limit (a client that waits
  // for "100 Continue" is refused before it sends anything). A chunked body has no length
  // beforehand: the body methods read it through a content reader that stops at the route's
  // limit. The library's own maximum bounds declared lengths once more; its 413 answers carry
  // no body, which the error handler turns into the JSON answer.
  server->set_payload_max_length(body_limits_.largest);
  server->set_expect_100_continue_handler(
      [this](const httplib::Request& req, httplib::Response& res) {
        std::optional<TApiReply> refusal = RefuseBeforeBody(req);
        if (!refusal) return 100;
        AnswerAndClose(*refusal, res);
        return res.status;
      });
  // A connection beyond the thread limit is answered busy before its body is read.
  server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (TConnectionThreads::ServingOverflow()) {
      AnswerBusy(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    std::optional<TApiReply> refusal = RefuseBeforeBody(req);
    if (!refusal) return httplib::Server::HandlerResponse::Unhandled;
    AnswerAndClose(*refusal, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  server->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (res.status != 413 || !res.body.empty())
          return httplib::Server::HandlerResponse::Unhandled;
        AnswerTooLarge(res);
        return httplib::Server::HandlerResponse::Handled;
      }));
  // Method handlers rather than a pre-routing handler: the library reads the request body only
  // on the way to a method handler (the body methods' handlers read it themselves).
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    Handle(req, req.body, res);
  };
  auto read_and_handle = [this](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
    ReadAndHandle(req, res, reader);
  };
  server->Get(".*", handle);
  server->Post(".*", read_and_handle);
  server->Put(".*", read_and_handle);
  server->Patch(".*", read_and_handle);
  server->Delete(".*", read_and_handle);
  server->Options(".*", handle);
  return server;
}

void TSalonSpaApiThread::Run() {
  uint16_t bound = 0;
  for (int attempt = 0; attempt < kBindAttempts && !stopping_; ++attempt) {
    httplib::Server* server = nullptr;
    {
      std::lock_guard<std::mutex> guard(server_mutex_);
      server_ = NewServer();
      server = server_.get();
    }
    if (server->bind_to_port("0.0.0.0", port_.load())) {
      // The library listens with a queue of 5; listening again on the bound socket widens it.
      ::listen(listen_socket_.load(), kListenBacklog);
      bound = port_.load();
      if (on_bound_) on_bound_(bound);
      listening_ = true;
      bound_promise_.set_value(bound);
      if (!stopping_) server->listen_after_bind();
      listening_ = false;
      break;
    }
    ++port_;  // taken: try the next port up
  }
  if (bound == 0) bound_promise_.set_value(0);
  finished_ = true;
}

void TSalonSpaApiThread::StopServer() {
  stopping_ = true;
  if (!thread_.joinable()) return;
  // The server may be between binding and accepting; keep asking until the body has ended.
  while (!finished_) {
    {
      std::lock_guard<std::mutex> guard(server_mutex_);
      if (server_) server_->stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TSalonSpaApiThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

const TRoute* TSalonSpaApiThread::RouteOf(const httplib::Request& req) const {
  TRouteInProgress& current = route_in_progress;
  if (current.server == this && current.method == req.method && current.path == req.path)
    return current.route;
  current.server = this;
  current.method = req.method;
  current.path = req.path;
  current.route = body_limits_.route_for ? body_limits_.route_for(req.method, req.path) : nullptr;
  return current.route;
}

void TSalonSpaApiThread::ForgetRoute() const {
  route_in_progress.server = nullptr;
}

std::optional<TApiReply> TSalonSpaApiThread::GateBeforeBody(const httplib::Request& req) const {
  if (!body_limits_.gate_before_body) return std::nullopt;
  return body_limits_.gate_before_body(ToApiRequest(req, std::string(), RouteOf(req)));
}

std::optional<TApiReply> TSalonSpaApiThread::RefuseBeforeBody(const httplib::Request& req) const {
  const TRoute* route = RouteOf(req);
  const TRouteDecl decl = route ? route->decl : TRouteDecl();
  const size_t declared = DeclaredLength(req);
  if (declared > decl.BodyLimit() || (IsChunked(req) && !ReadsBodyInChunks(req.method)))
    return TooLarge();
  if (declared > kBodyBytesBeforeGate || decl.body_sink) return GateBeforeBody(req);
  return std::nullopt;
}

namespace {

// One body on its way in: counted against the route's limit, checked by the gate once it grows
// past kBodyBytesBeforeGate (a body sent in chunks has no length beforehand; declared lengths
// and streamed bodies were checked before reading), and kept whole or handed to the sink.
struct TBodyIntake {
  TBodyIntake(size_t route_limit, std::function<std::optional<TApiReply>()> gate,
              std::shared_ptr<TBodySink> body_sink, bool gate_already_asked)
      : limit(route_limit),
        ask_gate(std::move(gate)),
        sink(std::move(body_sink)),
        gate_asked(gate_already_asked) {}

  size_t limit;
  std::function<std::optional<TApiReply>()> ask_gate;
  std::shared_ptr<TBodySink> sink;
  bool gate_asked;
  size_t received = 0;
  std::optional<TApiReply> gate_refusal;
  bool sink_refused = false;
  std::string body;

  // False stops the reading: nothing past the limit or a refusal is taken in.
  bool Count(size_t length) {
    received += length;
    if (received > limit) return false;
    if (!gate_asked && received > kBodyBytesBeforeGate) {
      gate_asked = true;
      gate_refusal = ask_gate();
    }
    return !gate_refusal;
  }
  bool Take(const char* data, size_t length) {
    if (!Count(length)) return false;
    if (!sink) {
      body.append(data, length);
      return true;
    }
    sink_refused = !sink->Add(std::string_view(data, length));
    return !sink_refused;
  }
};

}  // namespace

void TSalonSpaApiThread::ReadAndHandle(const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) const {
  const TRoute* route = RouteOf(req);
  const TRouteDecl decl = route ? route->decl : TRouteDecl();
  const TBodySinkFactory& make_sink = decl.body_sink;
  TBodyIntake intake(
      decl.BodyLimit(), [this, &req] { return GateBeforeBody(req); },
      make_sink ? make_sink(body_limits_.scratch_folder) : nullptr,
      make_sink || DeclaredLength(req) > kBodyBytesBeforeGate);
  // Form uploads are only counted: the routes take JSON, and such a body always reached them
  // empty.
  const bool multipart = req.is_multipart_form_data();
  const bool read =
      multipart ? reader([](const httplib::MultipartFormData&) { return true; },
                         [&intake](const char*, size_t length) { return intake.Count(length); })
                : reader([&intake](const char* data, size_t length) {
                    return intake.Take(data, length);
                  });
  if (intake.received > intake.limit) return AnswerTooLarge(res);
  if (intake.gate_refusal) return AnswerAndClose(*intake.gate_refusal, res);
  if (multipart) intake.sink = nullptr;
  if (intake.sink && (intake.sink_refused || !read || !intake.sink->Finish()))
    return AnswerNotJson(res);
  if (!read) {
    res.status = 400;
    res.set_header("Connection", "close");
    return;
  }
  Handle(req, std::move(intake.body), res, std::move(intake.sink));
}

void TSalonSpaApiThread::Handle(const httplib::Request& req, std::string body,
                                httplib::Response& res, std::shared_ptr<TBodySink> sink) const {
  TApiReply reply = serve_(ToApiRequest(req, std::move(body), RouteOf(req), std::move(sink)));
  ForgetRoute();
  res.status = reply.status;
  if (reply.plain) {
    res.set_content(reply.body, reply.content_type);
    return;
  }
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (!res.has_header("Cache-Control")) res.set_header("Cache-Control", "no-cache");
  if (reply.status == 304) return;
  if (!reply.file_path.empty()) {
    StreamFile(reply.file_path, reply.content_type, res);
  } else if (reply.encoded) {
    SendEncoded(std::move(reply.body), reply.content_type, res);
  } else {
    // Text and raw byte bodies travel the same way: the body string is sent byte for byte.
    res.set_content(reply.body, reply.content_type);
  }
}

}  // namespace tavora
