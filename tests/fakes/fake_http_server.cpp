/*
 * Runs an httplib server on a loopback port in a background thread; every request goes through
 * Handle, which records it, wakes WaitForRequests callers, looks up the scripted reply by exact
 * method and decoded path, and may pause before answering. One mutex guards the script, the
 * recorded requests and the stopping flag, while two condition variables signal arrivals and
 * shutdown.
 */
#include "fakes/fake_http_server.h"

#include <chrono>
#include <stdexcept>

#include "common/text.h"

namespace tavora::testing {

// Compares names after LowerAscii on both sides, so "content-type" finds "Content-Type"; with
// repeats, the first in the multimap's own key order wins.
std::string TRecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (LowerAscii(key) == LowerAscii(name)) return value;
  return {};
}

bool TRecordedRequest::HasHeader(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (LowerAscii(key) == LowerAscii(name)) return true;
  return false;
}

TFakeHttpServer::TFakeHttpServer() {
  // Method handlers, not a pre-routing handler, so that request bodies are read.
  auto handle = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
  server_.Get(".*", handle);
  server_.Post(".*", handle);
  server_.Put(".*", handle);
  server_.Patch(".*", handle);
  server_.Delete(".*", handle);
  server_.Options(".*", handle);
  // Binds before the thread starts, so Port and BaseUrl are valid as soon as the constructor
  // returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("stand-in server could not bind");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // Polls up to 400 times 5 ms, about 2 seconds, for the listen loop; on time-out the constructor
  // returns without failing.
  for (int i = 0; i < 400 && !server_.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TFakeHttpServer::~TFakeHttpServer() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  // Notified after the flag is set under the lock, so a handler pausing for a delayed reply wakes
  // and answers at once rather than holding up server_.stop and the join.
  stopped_.notify_all();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string TFakeHttpServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void TFakeHttpServer::Script(const std::string& method, const std::string& path,
                             TFakeReply reply) {
  std::lock_guard<std::mutex> guard(mutex_);
  script_[{method, path}] = std::move(reply);
}

std::vector<TRecordedRequest> TFakeHttpServer::Requests() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return requests_;
}

bool TFakeHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> guard(mutex_);
  return received_.wait_for(guard, limit, [&] { return requests_.size() >= count; });
}

void TFakeHttpServer::ClearRequests() {
  std::lock_guard<std::mutex> guard(mutex_);
  requests_.clear();
}

void TFakeHttpServer::Handle(const httplib::Request& req, httplib::Response& res) {
  TRecordedRequest recorded;
  recorded.method = req.method;
  recorded.path = req.path;
  recorded.target = req.target;
  size_t q = req.target.find('?');
  if (q != std::string::npos) recorded.query = req.target.substr(q + 1);
  for (const auto& [name, value] : req.headers) recorded.headers.emplace(name, value);
  recorded.body = req.body;

  TFakeReply reply;
  reply.status = 404;
  reply.content_type = "text/plain";
  {
    std::unique_lock<std::mutex> guard(mutex_);
    requests_.push_back(std::move(recorded));
    received_.notify_all();
    auto it = script_.find({req.method, req.path});
    if (it != script_.end()) reply = it->second;
    // wait_for releases the mutex while pausing, so other requests, Script and Requests still
    // proceed; the reply was already copied, so a later Script does not change it.
    if (reply.delay_ms > 0)
      stopped_.wait_for(guard, std::chrono::milliseconds(reply.delay_ms),
                        [this] { return stopping_; });
  }
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  res.set_content(reply.body, reply.content_type);
}

}  // namespace tavora::testing
