// The access audit logs inside the staff access configuration, each newest first with at most
// 100 entries of {"ts","actor","event"}: "auditLog" holds the staff's entries and the server's
// own security events; "anonymousAuditLog" holds what callers without a session post, apart, so
// that anonymous posts can never push the staff's entries out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/json_read.h"

namespace tavora {

inline constexpr size_t kAuditLogCap = 100;

// Puts an entry at the front of config["auditLog"] (made an empty array first when missing or
// not an array) and drops the oldest beyond the cap. "ts" is the current local time; a blank
// actor is recorded as "System". Changes the document in memory only.
void AddAudit(Json& config, std::string_view actor, std::string_view event);
// The same in config["anonymousAuditLog"], with "anonymous" as the actor.
void AddAnonymousAudit(Json& config, std::string_view event);

}  // namespace tavora
