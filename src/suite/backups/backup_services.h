// What the backup routes, the cloud vault routes and the schedule use: references to the
// manager's services, which outlive the rows and the background step.
#pragma once

#include "suite/database_swap.h"
#include "suite/messaging/notifications.h"
#include "suite/outbound_services.h"

namespace tavora {

class TAccessService;

// The stores keep the backup settings, and a restore holds every one of them while it writes;
// the vault is called through the outbound client at the deployment's vendor address; the
// identity gives the folders and who a backup says it comes from.
struct TBackupServices : TOutboundServices {
  const TDatabaseFileSwap& database_swap;  // how a restore replaces the open records database
  TAccessService& access;                  // forgets the access configuration a restore replaced
  TNotifier notifier;                      // tells the user a backup was saved, failed or restored
};

}  // namespace tavora
