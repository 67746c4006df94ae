// GET /api/tavora/info and GET /api/tavora/sync/ping: what the installation tells its clients.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "suite/suite_routes.h"

namespace tavora {

class TAccessService;
class THardwareCache;
class TJsonStores;
class TUpdateState;
struct TDeploymentSettings;
struct TShopIdentity;

// What the info routes read; references to the manager's services, which outlive the rows.
struct TInfoServices {
  const TShopIdentity& shop;
  std::function<uint16_t()> port;  // the server's port now: it moves when the preferred is taken
  const TDeploymentSettings& deployment;
  TJsonStores& stores;
  const TAccessService& access;  // whose sessions decide how much a caller sees
  const TUpdateState& updates;
  const THardwareCache& hardware;
};

// The info object; each store read as last saved. While staff access is on and the token names
// no live session, only the identity members ("ok" to "lanPhoneURL") are given.
Json InfoJson(const TInfoServices& services, std::string_view token = {});

// The short identity answer with the LAN address.
std::string SyncPing(const TShopIdentity& shop, uint16_t port);

void AddInfoRoutes(TRouteTable& table, const TInfoServices& services);

}  // namespace tavora
