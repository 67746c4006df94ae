// A stand-in HTTP server on 127.0.0.1 for tests of outbound calls (providers, payments, the
// vendor service). It runs on its own thread on a free port, answers scripted replies per method
// and path, and records every request it receives. Thread-safe.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavora::testing {

struct TFakeReply {
  TFakeReply(int status_code = 200, std::string reply_body = "",
             std::string type = "application/json", int delay = 0,
             std::vector<std::pair<std::string, std::string>> extra_headers = {})
      : status(status_code),
        body(std::move(reply_body)),
        content_type(std::move(type)),
        delay_ms(delay),
        headers(std::move(extra_headers)) {}

  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  int delay_ms = 0;  // answer only after this pause (cut short when the server stops)
  std::vector<std::pair<std::string, std::string>> headers;
};

struct TRecordedRequest {
  std::string method;
  std::string path;   // without the query string, percent-decoded
  std::string query;  // raw, without '?'
  std::string target;  // the request target exactly as sent (path still percent-encoded)
  std::multimap<std::string, std::string> headers;
  std::string body;

  // First header with this name, any letter case; empty when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

class TFakeHttpServer {
 public:
  TFakeHttpServer();  // starts listening; throws when it cannot
  ~TFakeHttpServer();

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string BaseUrl() const;

  // Scripts the reply for method + path (exact). Unscripted requests get 404 with an empty body.
  void Script(const std::string& method, const std::string& path, TFakeReply reply);
  std::vector<TRecordedRequest> Requests() const;
  // Whether count requests (all paths) have been received, waiting up to limit for them: a
  // test's handle on the moment an outbound call is under way.
  bool WaitForRequests(size_t count, std::chrono::milliseconds limit) const;
  void ClearRequests();

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  mutable std::condition_variable received_;
  bool stopping_ = false;
  std::map<std::pair<std::string, std::string>, TFakeReply> script_;
  std::vector<TRecordedRequest> requests_;
};

}  // namespace tavora::testing
