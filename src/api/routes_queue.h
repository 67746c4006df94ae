// The walk-in queue: POST "/api/walk-in", GET "/api/queue" and POST "/api/queue-next".
#pragma once

#include "api/salon_routes.h"

namespace tavora {

void AddQueueRoutes(TRouteTable& table, TSalonStage& stage);

}  // namespace tavora
