/*
 * Builds loopback requests to this program's own server. URLs are made from the suite's port, a
 * session token is put into the query only when every byte of it is unreserved, and a state read
 * turns any failure into nullopt.
 */
#include "suite/sync/local_server.h"

#include "suite/sync/sync_services.h"

namespace tavora {

std::string LocalServerUrl(uint16_t port, const std::string& path_and_query) {
  return "http://127.0.0.1:" + std::to_string(port) + path_and_query;
}

std::string TokenForQuery(const std::string& token) {
  for (unsigned char c : token) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    // A single other byte empties the whole token instead of dropping that byte, so the request
    // goes out without a session.
    if (!plain) return "";
  }
  return token;
}

std::optional<std::string> ReadLocalState(const TSyncServices& sync, const std::string& token) {
  std::string query_token = TokenForQuery(token);
  std::string target = "/api/state";
  // Without a usable token the state is requested with no _tvr_tok at all.
  if (!query_token.empty()) target += "?_tvr_tok=" + query_token;
  THttpResult result = sync.outbound.HttpRequest("GET", LocalServerUrl(sync.port(), target), "", "",
                                                 "application/json");
  if (!result.ok || !IsSuccessStatus(result.status)) return std::nullopt;
  return result.body;
}

std::optional<Json> ParsedState(const std::string& state_text) {
  Json parsed = ParseJsonOrDiscarded(state_text);
  // Only a parse failure gives nullopt; a parsed value of any JSON type is returned.
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace tavora
