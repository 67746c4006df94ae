/*
 * Fills the route table with every suite feature's rows. For each feature it builds that feature's
 * service bundle from the manager and hands it to the feature's Add...Routes function, appending
 * the rows in a fixed order. The payment bundle is the only one changed here: it receives the
 * caller's payment-confirmed callback before its routes are added.
 */
#include "suite/suite_routes.h"

#include "suite/access/routes.h"
#include "suite/backups/cloud_routes.h"
#include "suite/backups/routes.h"
#include "suite/customers/routes.h"
#include "suite/customers/setup_checklist.h"
#include "suite/feature_services.h"
#include "suite/hardware/routes.h"
#include "suite/info.h"
#include "suite/integrations.h"
#include "suite/messaging/notifications.h"
#include "suite/messaging/routes.h"
#include "suite/open_url.h"
#include "suite/payments/routes.h"
#include "suite/support/routes.h"
#include "suite/sync/routes.h"
#include "suite/tavora_manager.h"
#include "suite/updates/routes.h"

namespace tavora {

void AddSuiteRoutes(TRouteTable& table, TTavoraManager& manager,
                    TPaymentConfirmed payment_confirmed) {
  AddInfoRoutes(table, InfoServicesOf(manager));
  AddOpenUrlRoute(table, OpenUrlServicesOf(manager));
  AddIntegrationRoutes(table, manager.Stores(), manager.Deployment());
  AddNotificationRoutes(table, NotifierOf(manager));
  AddAccessRoutes(table, AccessRouteServicesOf(manager));
  AddHardwareRoutes(table, HardwareServicesOf(manager));
  AddSyncRoutes(table, SyncServicesOf(manager));
  AddMessagingRoutes(table, OutboundServicesOf(manager));
  // One backup bundle is built once and serves both the local and the cloud backup rows.
  const TBackupServices backups = BackupServicesOf(manager);
  AddBackupRoutes(table, backups);
  AddCloudBackupRoutes(table, backups);
  TPaymentServices payments = PaymentServicesOf(manager);
  // The callback is attached before AddPaymentRoutes, so it is part of the bundle those routes
  // receive.
  payments.confirmed = std::move(payment_confirmed);
  AddPaymentRoutes(table, payments);
  AddBusinessProfileRoutes(table, manager.Stores());
  AddSetupChecklistRoutes(table, manager.Stores());
  AddSupportRoutes(table, OutboundServicesOf(manager));
  AddUpdateRoutes(table, UpdateRouteServicesOf(manager));
}

}  // namespace tavora
