// POST "/api/settings" and "/api/preset".
#pragma once

#include "api/salon_routes.h"

namespace tavora {

// The events' settings_saved and preset_applied, when set, are called after each save of their
// route, outside the salon lock.
void AddSettingsRoutes(TRouteTable& table, TSalonStage& stage, TSalonEvents events = {});

}  // namespace tavora
