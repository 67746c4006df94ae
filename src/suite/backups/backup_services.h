// What the backup routes, the cloud vault routes and the schedule use: references to the
// manager's services, which outlive the rows and the background step.
#pragma once

#include "suite/database_swap.h"
#include "suite/messaging/notifications.h"

namespace tavora {

class TAccessService;
class TJsonStores;
class TOutboundClient;
struct TDeploymentSettings;
struct TShopIdentity;

struct TBackupServices {
  TJsonStores& stores;                     // the backup settings; all stores, held by a restore
  const TShopIdentity& shop;               // the folders, and who a backup says it comes from
  const TDeploymentSettings& deployment;   // the vault's vendor address
  const TOutboundClient& outbound;         // the vault calls
  const TDatabaseFileSwap& database_swap;  // how a restore replaces the open records database
  TAccessService& access;                  // forgets the access configuration a restore replaced
  TNotifier notifier;                      // tells the user a backup was saved, failed or restored
};

}  // namespace tavora
