// POST /api/tavora/open-url: opens a web address in the desktop's default browser.
#pragma once

#include <string>

#include "suite/suite_routes.h"

namespace tavora {

// True for an http:// or https:// address (any letter case) without control characters,
// double quotes, dollar signs, apostrophes or backquotes.
bool IsOpenableUrl(const std::string& url);

// {"ok":true,"opened":...} for an acceptable "url" member, else 422.
TApiReply OpenExternalUrl(TTavoraManager& manager, const Json& body);

void AddOpenUrlRoute(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
