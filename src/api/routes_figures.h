// Read routes for the dashboard and the phone: takings per day, and the sales spreadsheet as a
// download.
#pragma once

#include "api/salon_routes.h"

namespace tavora {

void AddFigureRoutes(TRouteTable& table, TSalonStage& stage);

}  // namespace tavora
