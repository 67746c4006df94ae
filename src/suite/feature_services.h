// The one place that decides which of the manager's services each feature is given: the route
// rows, the background steps and the tests all build a feature's services here.
#pragma once

#include "suite/access/routes.h"
#include "suite/backups/backup_services.h"
#include "suite/hardware/routes.h"
#include "suite/info.h"
#include "suite/messaging/notifications.h"
#include "suite/open_url.h"
#include "suite/outbound_services.h"
#include "suite/payments/payment_services.h"
#include "suite/sync/sync_services.h"
#include "suite/updates/routes.h"
#include "suite/updates/update_check.h"

namespace tavora {

class TTavoraManager;

// Each holds references into manager, which must outlive what is built from them.
TAccessRouteServices AccessRouteServicesOf(TTavoraManager& manager);
TBackupServices BackupServicesOf(TTavoraManager& manager);
THardwareServices HardwareServicesOf(TTavoraManager& manager);
TInfoServices InfoServicesOf(TTavoraManager& manager);
TNotifier NotifierOf(TTavoraManager& manager);
TOpenUrlServices OpenUrlServicesOf(TTavoraManager& manager);
TOutboundServices OutboundServicesOf(TTavoraManager& manager);
TPaymentServices PaymentServicesOf(TTavoraManager& manager);
TSyncServices SyncServicesOf(TTavoraManager& manager);
TUpdateCheckServices UpdateCheckServicesOf(TTavoraManager& manager);
TUpdateRouteServices UpdateRouteServicesOf(TTavoraManager& manager);

}  // namespace tavora
