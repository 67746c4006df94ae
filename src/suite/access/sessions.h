// Staff sessions: the access service's in-memory table of token = user id, which keeps its own
// lock.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/json_read.h"

namespace tavora {

class TAccessService;

// How long a session may stay unused: the configuration's "autoLockMinutes", or 12 hours when
// auto-lock is off (0 or missing); at most a week.
std::chrono::seconds SessionIdleLimit(const Json& config);

// The active user bound to the trimmed token (token compared ignoring case), which counts as a
// use of the session; nullptr when the token is blank, unknown or ended by idleness, or its user
// was removed or suspended since.
const Json* SessionUser(const TAccessService& access, const Json& config, std::string_view token);

// "TVRSESS-" + 24 upper-case hex digits from OpenSSL's random generator, bound to the user's
// "id". A user may hold several tokens. Raises std::runtime_error when no random bytes come.
std::string IssueSessionToken(TAccessService& access, const Json& user);

// Removes the token's entry, when present.
void EndSession(TAccessService& access, std::string_view token);

}  // namespace tavora
