// The team-sync routes: the exchange with the cloud relay, the export of the state and the
// import of queued actions. The ping belongs to the info routes.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

struct TSyncServices;

// The state wrapped with the installation's identity; the state is left out when it could not
// be read or parsed. token: the caller's staff session, for reading the state.
Json ExportState(const TSyncServices& sync, const std::string& token);

// Applies the body's "actions" (anything but an array applies nothing), then answers the count
// and the fresh state.
Json ImportActions(const TSyncServices& sync, const Json& body, const std::string& token);

void AddSyncRoutes(TRouteTable& table, const TSyncServices& sync);

}  // namespace tavora
