/*
 * Registers the suite's store defaults and background steps on a manager. Defaults are given as
 * functions, not values, and each background step keeps in its closure a bundle of services taken
 * from the manager once, at registration.
 */
#include "app/suite_features.h"

#include "suite/access/rbac_config.h"
#include "suite/backups/routes.h"
#include "suite/feature_services.h"
#include "suite/integrations.h"
#include "suite/support/support_tickets.h"
#include "suite/sync/cloud_sync.h"
#include "suite/tavora_manager.h"
#include "suite/updates/update_check.h"

namespace tavora {

void AddSuiteFeatures(TTavoraManager& manager) {
  TJsonStores& stores = manager.Stores();
  // Captures the manager by reference, so the deployment's send-text address is read each time
  // this default is produced, not now.
  stores.SetDefault(TStore::Integrations, [&manager] {
    return IntegrationDefaults(DefaultMspaceEndpoint(manager.Deployment()));
  });
  stores.SetDefault(TStore::Rbac, [] { return DefaultRbacConfig(); });

  TBackgroundJobs& jobs = manager.Background();
  // The backup services are gathered here once and kept inside the step's closure for every later
  // tick.
  jobs.AddTickStep([backups = BackupServicesOf(manager)] { BackupTick(backups); });
  jobs.AddCycleStep([support = OutboundServicesOf(manager)] { SyncPendingTickets(support); });
  jobs.AddCycleStep([sync = SyncServicesOf(manager)] { RunTeamSyncCycleStep(sync); });
  jobs.AddCycleStep([update = UpdateCheckServicesOf(manager)] { UpdateCheck(update); });
}

}  // namespace tavora
