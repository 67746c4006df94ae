// POST "/api/stylist", "/api/service" and "/api/product".
#pragma once

#include "api/salon_routes.h"

namespace tavora {

void AddCatalogueRoutes(TRouteTable& table, TSalonStage& stage);

}  // namespace tavora
