// The business profile ("tavora_business.json"): one object of text members whose names the
// user interface chooses (name, address, tax PIN ...), beside the first-run checklist the server
// keeps in the same store (setup_checklist.h), which the profile neither writes nor shows.
#pragma once

#include <optional>
#include <string>

#include "common/json_read.h"

namespace tavora {

// Sets each body member, in the body's order, on the profile as its trimmed text (a member that
// is not a text sets ""). The session-token member "_tvrToken" and the checklist member are never
// stored; members the body does not name stay as they were.
void ApplyProfileBody(Json& profile, const Json& body);

// The profile as its routes and the info answer show it: the stored object without the checklist.
Json ProfileView(Json stored);

// The refusal for the first body text above the note length; nullopt when all fit.
std::optional<std::string> OverlongProfileText(const Json& body);

}  // namespace tavora
