// Staff sessions: the manager's in-memory table of token = user id. Callers hold the manager
// lock around every call.
#pragma once

#include <string>
#include <string_view>

#include "common/json_read.h"

namespace tavora {

class TTavoraManager;

// The active user bound to the trimmed token (token compared ignoring case); nullptr when the
// token is blank or unknown, or its user was removed or suspended since.
const Json* SessionUser(const TTavoraManager& manager, const Json& config, std::string_view token);

// "TVRSESS-" + 24 upper-case hex digits from OpenSSL's random generator, bound to the user's
// "id". A user may hold several tokens. Raises std::runtime_error when no random bytes come.
std::string IssueSessionToken(TTavoraManager& manager, const Json& user);

// Removes the token's entry, when present.
void EndSession(TTavoraManager& manager, std::string_view token);

}  // namespace tavora
