// Turns fuzzer bytes into the requests the pipeline serves: a tolerant reader of whole HTTP
// requests (request line, header lines, blank line, body), so a mutated request still reaches
// the stages instead of being thrown away by a strict parser.
#pragma once

#include <string_view>
#include <vector>

#include "http/http_types.h"

namespace tavora::fuzz {

// Requests in one input are separated by this line, so a sequence (create, then view) can
// reach states a single request cannot.
inline constexpr std::string_view kRequestSeparator = "\n#next\n";
// More requests than this in one input are ignored: a short sequence is enough to reach any
// state, and a long one only slows every execution down.
inline constexpr size_t kMaxRequestsPerInput = 4;

// "METHOD target[ HTTP/1.1]" then "Name: value" lines up to an empty line, then the body
// (everything left; Content-Length is not needed). Lines may end in "\r\n" or "\n". The path
// is percent-decoded as the HTTP server decodes it; the query stays raw. A missing target is
// "/". Never raises.
TApiRequest ReadRequest(std::string_view text);

// Every request of an input, at most kMaxRequestsPerInput.
std::vector<TApiRequest> ReadRequests(std::string_view input);

}  // namespace tavora::fuzz
