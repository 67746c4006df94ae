// The access audit log inside the staff access configuration: newest first, at most 100
// entries of {"ts","actor","event"}.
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

}  // namespace tavora
