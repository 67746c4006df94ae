// What a feature that calls services outside the program uses: references to the manager's
// services, which outlive the rows and the background steps built from them. Messaging and
// support take it as it is; team sync, payments and backups add what they need besides.
#pragma once

namespace tavora {

class TJsonStores;
class TOutboundClient;
struct TDeploymentSettings;
struct TShopIdentity;

struct TOutboundServices {
  TJsonStores& stores;                    // the settings, logs and queues the feature keeps
  const TOutboundClient& outbound;        // the outside calls
  const TDeploymentSettings& deployment;  // the outside services' addresses and contacts
  const TShopIdentity& shop;              // who the shop is to the outside services
};

}  // namespace tavora
