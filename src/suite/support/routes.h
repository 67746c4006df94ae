// The support routes: tickets, display-error reports and provider requests.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

struct TSupportServices;

void AddSupportRoutes(TRouteTable& table, const TSupportServices& support);

}  // namespace tavora
