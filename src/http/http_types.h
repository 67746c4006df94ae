// Transport-neutral request and reply used by every stage of the request pipeline, so that
// handlers can be tested without a socket.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/json_read.h"
#include "http/body_sink.h"

namespace tavora {

extern const char* const kJsonContentType;  // "application/json; charset=utf-8"
extern const char* const kHtmlContentType;  // "text/html; charset=utf-8"
// The header that carries a staff session token, for requests whose body is too large to look
// into before the gate (the front end sends it with every write).
extern const char* const kSessionTokenHeader;  // "X-Tavora-Token"

struct TRoute;

struct TApiRequest {
  std::string method;
  std::string path;   // without the query string
  std::string query;  // raw query string, without '?'
  std::string body;
  std::multimap<std::string, std::string> headers;  // as received (names case-preserved)
  std::string remote_addr;
  // The sink that took the body in, for a route that declares one (body then stays empty).
  std::shared_ptr<TBodySink> body_sink;
  // Set by the server, which looks the route up once before the body is read: routed is true and
  // route the row that serves method and path (nullptr when none does). Unset, the pipeline
  // looks the route up itself.
  const TRoute* route = nullptr;
  bool routed = false;

  // First header with this name, compared without regard to case; empty when absent.
  std::string Header(const std::string& name) const;
  // Every header with this name joined with ", ", as a list header sent in several lines
  // means (Accept-Encoding, If-None-Match); empty when absent.
  std::string HeaderValues(const std::string& name) const;
};

struct TApiReply {
  int status = 200;
  std::string content_type = kJsonContentType;
  std::string body;
  // Extra headers beyond Connection and Cache-Control (which the server always sets).
  std::multimap<std::string, std::string> headers;
  // When set, the body is streamed from this file instead (static files).
  std::string file_path;
  // Sent as it is, without the server's Connection and Cache-Control headers.
  bool plain = false;
  // The body is already encoded (gzip); the server must send it untouched.
  bool encoded = false;
};

// Value of the first "name=value" piece of the query whose name matches ignoring case; the
// value is returned as sent (no percent-decoding). Empty when absent.
std::string QueryParam(std::string_view query, std::string_view name);

// JSON answer with the given status.
TApiReply SendJson(std::string json_text, int status = 200);
// A value written by the JSON writer, with the given status.
TApiReply SendJsonValue(const Json& value, int status = 200);
// {"ok":false,"error":"<escaped message>"} with the given status.
TApiReply SendError(const std::string& message, int status);

}  // namespace tavora
