// Requests from the suite to this program's own HTTP server on the loopback address, the way a
// browser on the shop PC would send them. Every call is made without a store lock or the salon
// lock held: the request is served by another connection thread of the same server, which takes
// those locks itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json_read.h"
#include "suite/outbound_client.h"

namespace tavora {

struct TSyncServices;

// "http://127.0.0.1:<port>" + path_and_query.
std::string LocalServerUrl(uint16_t port, const std::string& path_and_query);

// A staff session token that may be carried in a query as it is (letters, digits and "-._~");
// empty for anything else, so a hostile token can never change the request's target.
std::string TokenForQuery(const std::string& token);

// The state snapshot as the user interface reads it, with the caller's session token when one is
// given. nullopt when the server did not answer or refused (any status but 2xx): a refusal is
// not the shop's state.
std::optional<std::string> ReadLocalState(const TSyncServices& sync, const std::string& token);

// The state text as a JSON value: the parsed document, or nullopt when it is not JSON.
std::optional<Json> ParsedState(const std::string& state_text);

}  // namespace tavora
