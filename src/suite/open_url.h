// POST /api/tavora/open-url: opens a web address in the desktop's default browser.
#pragma once

#include <string>

#include "suite/suite_routes.h"

namespace tavora {

class TRateWindow;
struct TDesktopActions;

// What opening an address uses: the desktop's opener and the turns shared by every caller that
// opens addresses on the shop's PC. References to the manager's, which outlive the row.
struct TOpenUrlServices {
  TDesktopActions& desktop;
  TRateWindow& turns;
};

// True for an http:// or https:// address (any letter case) without control characters,
// double quotes, dollar signs, apostrophes or backquotes.
bool IsOpenableUrl(const std::string& url);

// {"ok":true,"opened":...} for an acceptable "url" member, else 422; 429 once the turns are
// used up.
TApiReply OpenExternalUrl(const TOpenUrlServices& opener, const Json& body);

void AddOpenUrlRoute(TRouteTable& table, const TOpenUrlServices& opener);

}  // namespace tavora
