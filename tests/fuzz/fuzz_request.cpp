/*
 * Reads loose HTTP request text into TApiRequest values by consuming string_views front to back:
 * TakeLine and TakeWord each return a piece and advance their view, ReadRequest uses them for the
 * request line, headers and body, and ReadRequests first splits an input at the separator.
 */
#include "fuzz_request.h"

#include <httplib.h>

namespace tavora::fuzz {
namespace {

// The next line of text (without its "\r\n" or "\n"); text moves past it.
std::string_view TakeLine(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The next space-separated word of line; line moves past it and the spaces after it.
std::string_view TakeWord(std::string_view& line) {
  size_t end = line.find(' ');
  std::string_view word = line.substr(0, end);
  // For "GET /a?b=1 HTTP/1.1" this yields "GET", then "/a?b=1"; the version word is left unread.
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return word;
}

void ReadTarget(std::string_view target, TApiRequest& request) {
  if (target.empty()) target = "/";
  size_t question = target.find('?');
  // Passing false keeps '+' as '+', so only percent escapes in the path are decoded.
  request.path = httplib::detail::decode_url(std::string(target.substr(0, question)), false);
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
}

void ReadHeader(std::string_view line, TApiRequest& request) {
  size_t colon = line.find(':');
  // Lines without a colon or with an empty name are dropped; the value loses leading blanks only,
  // not trailing ones.
  if (colon == std::string_view::npos || colon == 0) return;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  request.headers.emplace(std::string(line.substr(0, colon)), std::string(value));
}

}  // namespace

TApiRequest ReadRequest(std::string_view text) {
  TApiRequest request;
  request.remote_addr = "127.0.0.1";
  std::string_view request_line = TakeLine(text);
  request.method = std::string(TakeWord(request_line));
  ReadTarget(TakeWord(request_line), request);
  while (!text.empty()) {
    std::string_view line = TakeLine(text);
    if (line.empty()) break;
    ReadHeader(line, request);
  }
  // Without a blank line every remaining line was read as a header and the body is empty;
  // otherwise the body keeps its own line endings.
  request.body = std::string(text);
  return request;
}

std::vector<TApiRequest> ReadRequests(std::string_view input) {
  std::vector<TApiRequest> requests;
  // An empty input still gives one request, with an empty method and path "/"; text after the
  // fourth separator is never read.
  while (requests.size() < kMaxRequestsPerInput) {
    size_t end = input.find(kRequestSeparator);
    requests.push_back(ReadRequest(input.substr(0, end)));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + kRequestSeparator.size());
  }
  return requests;
}

}  // namespace tavora::fuzz
