// The support routes: tickets, display-error reports and provider requests.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

void AddSupportRoutes(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
