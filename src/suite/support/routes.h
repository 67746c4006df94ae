// The support routes: tickets, display-error reports and provider requests.
//
// They use the ticket store, the outbound client for the calls to the vendor, the deployment
// settings for the vendor's address, support contact and provider mailbox, and the identity that
// opens every message to the vendor.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

struct TOutboundServices;

void AddSupportRoutes(TRouteTable& table, const TOutboundServices& support);

}  // namespace tavora
