// POST "/api/settings" and "/api/preset".
#pragma once

#include "api/salon_routes.h"

namespace tavora {

void AddSettingsRoutes(TRouteTable& table, TSalonStage& stage);

}  // namespace tavora
