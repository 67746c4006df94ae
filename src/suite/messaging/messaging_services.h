// What the sending routes use: references to the manager's services, which outlive the rows.
#pragma once

namespace tavora {

class TJsonStores;
class TOutboundClient;
struct TDeploymentSettings;
struct TShopIdentity;

struct TMessagingServices {
  TJsonStores& stores;                    // the integration settings and the message log
  const TOutboundClient& outbound;        // the provider calls
  const TDeploymentSettings& deployment;  // the providers' addresses
  const TShopIdentity& shop;              // the shop's name: the default sender and subject
};

}  // namespace tavora
