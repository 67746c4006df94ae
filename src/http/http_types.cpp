/*
 * Holds the request header lookups, the JSON reply builders and the query lookup. SendError wraps
 * its message as {"ok":false,"error":...} and passes it to SendJsonValue, which writes compact
 * JSON through SendJson.
 */
#include "http/http_types.h"

#include "common/text.h"

namespace tavora {

const char* const kJsonContentType = "application/json; charset=utf-8";
const char* const kHtmlContentType = "text/html; charset=utf-8";
const char* const kSessionTokenHeader = "X-Tavora-Token";

std::string TApiRequest::Header(const std::string& name) const {
  std::string wanted = LowerAscii(name);
  // A linear scan in the multimap's key order, which is case-sensitive, so "First" means first in
  // that order.
  for (const auto& [key, value] : headers)
    if (LowerAscii(key) == wanted) return value;
  return {};
}

std::string TApiRequest::HeaderValues(const std::string& name) const {
  std::string wanted = LowerAscii(name), joined;
  for (const auto& [key, value] : headers) {
    if (LowerAscii(key) != wanted) continue;
    // The separator goes only between values, so a single header comes back unchanged.
    if (!joined.empty()) joined += ", ";
    joined += value;
  }
  return joined;
}

TApiReply SendJson(std::string json_text, int status) {
  TApiReply reply;
  reply.status = status;
  reply.body = std::move(json_text);
  return reply;
}

TApiReply SendJsonValue(const Json& value, int status) {
  return SendJson(CompactJson(value), status);
}

TApiReply SendError(const std::string& message, int status) {
  return SendJsonValue(Json{{"ok", false}, {"error", message}}, status);
}

std::string QueryParam(std::string_view query, std::string_view name) {
  std::string wanted = LowerAscii(name);
  size_t start = 0;
  // "<=" lets the piece after a trailing '&' be read, and an empty query is read as one empty
  // piece.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view piece = query.substr(start, end - start);
    size_t eq = piece.find('=');
    std::string_view key = piece.substr(0, eq);
    if (LowerAscii(key) == wanted)
      return eq == std::string_view::npos ? std::string() : std::string(piece.substr(eq + 1));
    start = end + 1;
  }
  return {};
}

}  // namespace tavora
