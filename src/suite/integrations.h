// Integration settings: provider credentials and hardware, sync and notification preferences,
// kept in the "tavora_integrations.json" store with their secrets sealed at rest.
#pragma once

#include <string>

#include "suite/suite_routes.h"

namespace tavora {


// The document a missing or unreadable store reads as.
Json IntegrationDefaults(const std::string& default_mspace_endpoint);

// POST /api/tavora/integrations: applies the body member by member under the manager lock and
// saves. Answers {"ok":true,"message":"Saved Paystack, MSpace Bulk SMS & Hardware preferences."}.
TApiReply SaveIntegrations(TTavoraManager& manager, const Json& body);

// What the user interface sees of the stored settings: secrets only as "configured" flags and
// masks, the sync passkey only as a flag.
Json IntegrationsView(const Json& stored, const std::string& default_mspace_endpoint);

void AddIntegrationRoutes(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
