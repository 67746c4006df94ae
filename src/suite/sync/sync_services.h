// What team sync uses: references to the manager's services, which outlive the rows and the
// background step.
#pragma once

#include <cstdint>
#include <functional>

#include "suite/messaging/notifications.h"
#include "suite/outbound_services.h"

namespace tavora {

// The stores keep the team's room code, password and last sync; the relay and the local server
// are called through the outbound client; the relay's vendor address comes from the deployment
// settings; the identity is who the relay and an export are told this shop is.
struct TSyncServices : TOutboundServices {
  std::function<uint16_t()> port;  // the server's port now: it moves when the preferred is taken
  TNotifier notifier;              // tells the user which phone actions were not applied
};

}  // namespace tavora
