// The update routes: ask for a check now, and restart into a prepared update.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

// Takes the pending script, starts it when there is one, answers
// {"ok":true,"restarting":true} and asks the program to end in order (also without a script).
TApiReply RestartForUpdate(TTavoraManager& manager);

void AddUpdateRoutes(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
