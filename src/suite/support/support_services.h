// What the support routes and the ticket delivery use: references to the manager's services,
// which outlive the rows and the background step.
#pragma once

namespace tavora {

class TJsonStores;
class TOutboundClient;
struct TDeploymentSettings;
struct TShopIdentity;

struct TSupportServices {
  TJsonStores& stores;                    // the ticket store
  const TOutboundClient& outbound;        // the calls to the vendor service
  const TDeploymentSettings& deployment;  // the vendor address, the support contact and mailbox
  const TShopIdentity& shop;              // who is speaking to the vendor
};

}  // namespace tavora
