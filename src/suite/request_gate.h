// The staff-access gate in front of every route, as a function of the access service alone, so
// a feature that must ask the gate again (a POST that turns out to delete) needs no manager.
#pragma once

#include <optional>
#include <string>

#include "http/refusal.h"
#include "http/route_decl.h"
#include "suite/access_service.h"

namespace tavora {

// need is the need the request's row declares, method the request's, token the caller's session
// token (SessionTokenOf). Reads the access configuration in memory: no file, no store lock.
// The refusal when the gate stops the request; nullopt when it passes.
std::optional<TRefusal> CheckAccess(const TAccessService& access, TAccessNeed need,
                                    const std::string& method, const std::string& token);

// The name of the staff member signed in with token; "Shop" with staff access off, "Staff" for
// a session whose account has no name.
std::string SignedInName(const TAccessService& access, const std::string& token);

}  // namespace tavora
