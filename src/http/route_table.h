// The one route table of the program: every route is a row of the same type (method, path,
// declared access need and body limit, body kind, handler), and one index built from all rows
// answers the body limit before reading, the access gate and the dispatch.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/json_read.h"
#include "http/http_types.h"
#include "http/refusal.h"
#include "http/route_decl.h"

namespace tavora {

// What a row takes as its body.
enum class TBodyKind {
  None,  // the body is ignored
  Json,  // a JSON object (an empty body counts as an empty object)
  Raw,   // the bytes as sent, or the row's sink (TRouteDecl::body_sink)
};

// One request as a handler sees it.
struct TRouteCall {
  const TApiRequest& raw;
  // JSON rows: the body's object, parsed once before the gate ({} when the body was empty).
  // Other rows: an empty object.
  Json body = Json::object();

  // Query parameter as sent (not decoded); empty when absent.
  std::string Query(std::string_view name) const;
};

// The caller's staff session token: the query's "_tvr_tok", else the "X-Tavora-Token" header,
// else the body's "_tvrToken" (trimmed; empty when none).
std::string SessionTokenOf(const TRouteCall& call);

using TRouteHandler = std::function<TApiReply(const TRouteCall&)>;

struct TRoute {
  std::string method;  // exact, e.g. "GET"
  std::string path;    // exact
  TRouteDecl decl;
  TBodyKind body = TBodyKind::None;
  TRouteHandler handler;
};

using TRouteTable = std::vector<TRoute>;

// Answer to a body whose arrays and objects nest deeper than the JSON readers allow.
extern const char* const kBodyTooDeepMessage;  // "The request is nested too deeply."

// The body of a request as its row takes it: for a JSON row the parsed object, or the refusal:
// 400 "The request body is not valid JSON." for text that is not JSON, and for an empty body,
// JSON that is not an object and text nested too deeply the row's decl.body_message, else {} for an
// empty body, kBodyNotJsonMessage for a value that is not an object and kBodyTooDeepMessage.
// Other rows: an empty object. Never raises.
struct TParsedBody {
  Json body = Json::object();
  std::optional<TRefusal> refusal;
};
TParsedBody ParseRouteBody(const TRoute& route, const std::string& body);
// Bodies parsed by ParseRouteBody since the program started (for tests and diagnostics).
uint64_t RouteBodyParses();

class TRouteIndex {
 public:
  // Raises std::logic_error when two rows share a method and path.
  explicit TRouteIndex(TRouteTable rows);

  TRouteIndex(const TRouteIndex&) = delete;
  TRouteIndex& operator=(const TRouteIndex&) = delete;

  // The row that serves method and path (both exact); nullptr when none does. Thread-safe.
  const TRoute* Find(std::string_view method, std::string_view path) const;
  const TRouteTable& Rows() const { return rows_; }
  // The largest body limit any row declares (at least kDefaultMaxBodyBytes).
  size_t LargestBodyLimit() const { return largest_body_; }
  // Calls of Find so far (for tests and diagnostics).
  uint64_t Lookups() const { return lookups_.load(); }

 private:
  TRouteTable rows_;
  std::unordered_map<std::string, size_t> by_key_;  // "<method> <path>" -> row
  size_t largest_body_ = kDefaultMaxBodyBytes;
  mutable std::atomic<uint64_t> lookups_{0};
};

}  // namespace tavora
