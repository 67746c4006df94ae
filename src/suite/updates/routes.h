// The update routes: ask for a check now, and restart into a prepared update.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

class TBackgroundJobs;
class TUpdateState;
struct TDesktopActions;

// What the update routes use; references to the manager's services, which outlive the rows.
struct TUpdateRouteServices {
  TUpdateState& state;             // holds the prepared update's script
  const TDesktopActions& desktop;  // ends the program for the restart
  TBackgroundJobs& jobs;           // runs a check asked for now
};

// Takes the pending script, starts it when there is one, answers
// {"ok":true,"restarting":true} and asks the program to end in order (also without a script).
TApiReply RestartForUpdate(const TUpdateRouteServices& update);

void AddUpdateRoutes(TRouteTable& table, const TUpdateRouteServices& update);

}  // namespace tavora
