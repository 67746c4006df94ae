// Integration settings: provider credentials and hardware, sync and notification preferences,
// kept in the "tavora_integrations.json" store with their secrets sealed at rest.
#pragma once

#include <string>

#include "suite/suite_routes.h"

namespace tavora {

class TJsonStores;
struct TDeploymentSettings;

// The document a missing or unreadable store reads as.
Json IntegrationDefaults(const std::string& default_mspace_endpoint);

// POST /api/tavora/integrations: applies the body member by member under the store's lock and
// saves. Answers {"ok":true,"message":...} naming the settings the body saved, as "Saved the
// SMS provider, SMS channel and GSM modem settings.", or
// "Nothing was saved: the request named no integration setting." when it named none (a blank
// secret, or a provider settings member that is not an object, saves nothing). deployment gives
// the default send-text address a blank "mspaceEndpoint" falls back to.
TApiReply SaveIntegrations(TJsonStores& stores, const TDeploymentSettings& deployment,
                           const Json& body);

// What the user interface sees of the stored settings: secrets only as "configured" flags and
// masks, the sync passkey only as a flag.
Json IntegrationsView(const Json& stored, const std::string& default_mspace_endpoint);

// stores and deployment must outlive the row.
void AddIntegrationRoutes(TRouteTable& table, TJsonStores& stores,
                          const TDeploymentSettings& deployment);

}  // namespace tavora
