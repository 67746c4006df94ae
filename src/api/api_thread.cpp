#include "api/api_thread.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "api/connection_threads.h"
#include "api/salon_routes.h"
#include "common/text.h"

namespace tavora {
namespace {

TApiRequest ToApiRequest(const httplib::Request& req) {
  TApiRequest out;
  out.method = req.method;
  out.path = req.path;
  size_t q = req.target.find('?');
  if (q != std::string::npos) out.query = req.target.substr(q + 1);
  out.body = req.body;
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

}  // namespace

TSalonSpaApiThread::TSalonSpaApiThread(TSalonSpaDB& store, const std::string& root_folder,
                                       uint16_t preferred_port)
    : store_(store), root_folder_(root_folder), port_(preferred_port) {
  if (root_folder_.empty() || root_folder_.back() != '/') root_folder_ += '/';
}

TSalonSpaApiThread::~TSalonSpaApiThread() {
  StopServer();
  WaitFor();
}

void TSalonSpaApiThread::Start() { thread_ = std::thread([this] { Run(); }); }

std::unique_ptr<httplib::Server> TSalonSpaApiThread::NewServer() {
  auto server = std::make_unique<httplib::Server>();
  server->new_task_queue = [] { return new TConnectionThreads(); };
  // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
  // program share a port that is already taken instead of moving to the next one.
  server->set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // The pre-routing handler runs before the library reads a request body, so methods that
  // carry one are left to catch-all handlers, which run once the body is in.
  server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
        req.method == "DELETE")
      return httplib::Server::HandlerResponse::Unhandled;
    Handle(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  const auto with_body = [this](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res);
  };
  server->Post(".*", with_body);
  server->Put(".*", with_body);
  server->Patch(".*", with_body);
  server->Delete(".*", with_body);
  return server;
}

void TSalonSpaApiThread::Run() {
  for (int attempt = 0; attempt < kBindAttempts && !stopping_; ++attempt) {
    httplib::Server* server = nullptr;
    {
      std::lock_guard<std::mutex> guard(server_mutex_);
      server_ = NewServer();
      server = server_.get();
    }
    if (server->bind_to_port("0.0.0.0", port_.load())) {
      listening_ = true;
      if (!stopping_) server->listen_after_bind();
      listening_ = false;
      break;
    }
    ++port_;  // taken: try the next port up
  }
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

void TSalonSpaApiThread::Handle(const httplib::Request& req, httplib::Response& res) {
  TServed served = ServeRequest(ToApiRequest(req));
  if (served.not_found_file) {
    res.status = 404;
    res.set_content("Not found", "text/html");
    return;
  }
  res.status = served.reply.status;
  res.set_header("Connection", "close");
  for (const auto& [name, value] : served.reply.headers) res.set_header(name, value);
  if (!served.file_path.empty()) {
    StreamFile(served.file_path, served.reply.content_type, res);
    return;
  }
  if (!res.has_header("Cache-Control")) res.set_header("Cache-Control", "no-cache");
  // Text and raw byte bodies travel the same way: the body string is sent byte for byte.
  res.set_content(served.reply.body, served.reply.content_type);
}

TSalonSpaApiThread::TServed TSalonSpaApiThread::ServeFile(const std::string& file_path,
                                                         const std::string& content_type) {
  TServed served;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_path, ec)) {
    served.not_found_file = true;
    return served;
  }
  served.file_path = file_path;
  served.reply.content_type = content_type;
  served.reply.headers.emplace(
      "Cache-Control", StartsWith(content_type, "font/") ? "public, max-age=86400" : "no-cache");
  return served;
}

TSalonSpaApiThread::TServed TSalonSpaApiThread::ServeRequest(const TApiRequest& request) {
  TServed served;
  try {
    std::string path = request.path.empty() ? "/" : request.path;
    if (request.method == "GET" && (path == "/" || path == "/index.html"))
      return ServeFile(root_folder_ + "ui/index.html", kHtmlContentType);
    if (request.method == "GET" && path == "/fonts/fontawesome.ttf")
      return ServeFile(root_folder_ + "ui/fontawesome.ttf", "font/ttf");

    std::lock_guard<std::mutex> guard(api_lock_);
    const TSalonRoute* route = FindSalonRoute(request.method, path);
    if (!route) {
      served.reply = SendError("Route not found.", 404);
      return served;
    }
    TSalonRouteContext context{store_, root_folder_};
    served.reply = route->handler(context, request);
  } catch (const std::exception& e) {
    served.reply = SendError(e.what(), 500);
  } catch (...) {
    served.reply = SendError("Unknown error.", 500);
  }
  return served;
}

}  // namespace tavora
