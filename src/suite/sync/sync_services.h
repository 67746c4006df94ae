// What team sync uses: references to the manager's services, which outlive the rows and the
// background step.
#pragma once

#include <cstdint>
#include <functional>

#include "suite/messaging/notifications.h"

namespace tavora {

class TJsonStores;
class TOutboundClient;
struct TDeploymentSettings;
struct TShopIdentity;

struct TSyncServices {
  TJsonStores& stores;                    // the team's room code and password, the last sync
  const TOutboundClient& outbound;        // the calls to the relay and to the local server
  const TDeploymentSettings& deployment;  // the relay's vendor address
  const TShopIdentity& shop;              // who the relay and an export are told this shop is
  std::function<uint16_t()> port;  // the server's port now: it moves when the preferred is taken
  TNotifier notifier;              // tells the user which phone actions were not applied
};

}  // namespace tavora
