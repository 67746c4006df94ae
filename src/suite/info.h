// GET /api/tavora/info and GET /api/tavora/sync/ping: what the installation tells its clients.
#pragma once

#include <string>
#include <string_view>

#include "suite/suite_routes.h"

namespace tavora {

// The info object, built under the manager lock. While staff access is on and the token names
// no live session, only the identity members ("ok" to "lanPhoneURL") are given.
Json InfoJson(TTavoraManager& manager, std::string_view token = {});

// The short identity answer with the LAN address; reads only fixed manager fields.
std::string SyncPing(const TTavoraManager& manager);

void AddInfoRoutes(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
