// GET /api/tavora/info and GET /api/tavora/sync/ping: what the installation tells its clients.
#pragma once

#include <string>

#include "suite/suite_routes.h"

namespace tavora {

// The whole info object, built under the manager lock.
Json InfoJson(TTavoraManager& manager);

// The short identity answer with the LAN address; reads only fixed manager fields.
std::string SyncPing(const TTavoraManager& manager);

void AddInfoRoutes(TSuiteRouteTable& table);

}  // namespace tavora
