/*
 * Builds the route index, keyed by "<method> <path>" text, and parses a JSON row's body once into
 * an object or a refusal. It also picks the caller's session token from the query, a header or the
 * parsed body. A process-wide counter and a per-index counter record body parses and lookups.
 */
#include "http/route_table.h"

#include <algorithm>
#include <stdexcept>

#include "common/text.h"

namespace tavora {
namespace {

// Atomic because requests are parsed on any thread.
std::atomic<uint64_t> body_parses{0};

// "GET" and "/api/x" give "GET /api/x".
std::string RouteKey(std::string_view method, std::string_view path) {
  std::string key;
  key.reserve(method.size() + 1 + path.size());
  key.append(method).append(1, ' ').append(path);
  return key;
}

}  // namespace

const char* const kBodyTooDeepMessage = "The request is nested too deeply.";

std::string TRouteCall::Query(std::string_view name) const {
  return QueryParam(raw.query, name);
}

std::string SessionTokenOf(const TRouteCall& call) {
  std::string token = Trim(call.Query("_tvr_tok"));
  if (token.empty()) token = Trim(call.raw.Header(kSessionTokenHeader));
  // Only JSON rows have a parsed body, so for other rows this step finds nothing.
  if (token.empty()) token = Trim(JsonTextOr(call.body, "_tvrToken", ""));
  return token;
}

TParsedBody ParseRouteBody(const TRoute& route, const std::string& body) {
  TParsedBody parsed;
  if (route.body != TBodyKind::Json) return parsed;
  ++body_parses;
  // The row's own message, when set, replaces the common one.
  auto refuse = [&parsed, &route](const char* common) {
    const std::string& message = route.decl.body_message.empty() ? common : route.decl.body_message;
    parsed.refusal = TRefusal(TRefusalKind::BadRequest, message);
    return parsed;
  };
  const std::string trimmed = Trim(body);
  // An empty body becomes {} unless the row declares a message. In that case the row's message is
  // the answer, and the empty common text is never used.
  if (trimmed.empty()) return route.decl.body_message.empty() ? parsed : refuse("");
  // Depth is checked before parsing, so the parser never runs on overly deep text.
  if (JsonNestsTooDeep(trimmed)) return refuse(kBodyTooDeepMessage);
  // With exceptions off, malformed text gives a discarded value instead of throwing, which keeps
  // the "never raises" rule.
  Json value = Json::parse(trimmed, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    // Text that is not JSON always gets the common message, even on a row with its own.
    parsed.refusal = TRefusal(TRefusalKind::BadRequest, kBodyNotJsonMessage);
    return parsed;
  }
  if (!value.is_object()) return refuse(kBodyNotJsonMessage);
  parsed.body = std::move(value);
  return parsed;
}

uint64_t RouteBodyParses() {
  return body_parses.load();
}

TRouteIndex::TRouteIndex(TRouteTable rows) : rows_(std::move(rows)) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const TRoute& row = rows_[i];
    if (!by_key_.emplace(RouteKey(row.method, row.path), i).second)
      throw std::logic_error("two route rows serve " + row.method + " " + row.path);
    // largest_body_ starts at kDefaultMaxBodyBytes, so a table of small limits still reports at
    // least the default.
    largest_body_ = std::max(largest_body_, row.decl.BodyLimit());
  }
}

const TRoute* TRouteIndex::Find(std::string_view method, std::string_view path) const {
  // Counted whether or not a row is found.
  ++lookups_;
  auto found = by_key_.find(RouteKey(method, path));
  // The pointer stays valid for the index's lifetime because rows_ is never changed after
  // construction.
  return found == by_key_.end() ? nullptr : &rows_[found->second];
}

}  // namespace tavora
