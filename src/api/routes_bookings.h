// POST "/api/booking" and "/api/booking-status".
#pragma once

#include "api/salon_routes.h"

namespace tavora {

void AddBookingRoutes(TRouteTable& table, TSalonStage& stage);

}  // namespace tavora
