/*
 * Assembles each feature's bundle of services from the manager's accessors, so every route and
 * background step shares the same stores, access state, outbound client and desktop actions. The
 * larger bundles are built from the smaller builders. Backup, payment and sync services start from
 * OutboundServicesOf, and every notifier comes from NotifierOf. The server port is passed as a
 * function rather than a number, so a holder reads the port in use at the time of the call.
 */
#include "suite/feature_services.h"

#include <functional>

#include "suite/tavora_manager.h"

namespace tavora {
namespace {

// The server's port at each call: it moves when the preferred one is taken.
std::function<uint16_t()> CurrentPortOf(TTavoraManager& manager) {
  // The lambda captures the manager by reference, so it must not be called after the manager is
  // gone. Port() is read again on each call.
  return [&manager] { return manager.Port(); };
}

}  // namespace

TAccessRouteServices AccessRouteServicesOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(), .access = manager.Access(), .shop = manager.Identity()};
}

TBackupServices BackupServicesOf(TTavoraManager& manager) {
  // This brace list is positional, so its order must match the member order of TBackupServices.
  return {OutboundServicesOf(manager), manager.DatabaseSwap(), manager.Access(),
          NotifierOf(manager)};
}

THardwareServices HardwareServicesOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(),
          .cache = manager.Hardware(),
          .shop = manager.Identity(),
          .deployment = manager.Deployment()};
}

TInfoServices InfoServicesOf(TTavoraManager& manager) {
  return {.shop = manager.Identity(),
          .port = CurrentPortOf(manager),
          .deployment = manager.Deployment(),
          .stores = manager.Stores(),
          .access = manager.Access(),
          .updates = manager.Updates(),
          .hardware = manager.Hardware()};
}

TNotifier NotifierOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(), .desktop = manager.Desktop(), .app_name = manager.AppName()};
}

TOpenUrlServices OpenUrlServicesOf(TTavoraManager& manager) {
  return {.desktop = manager.Desktop(), .turns = manager.OpenUrlTurns()};
}

TOutboundServices OutboundServicesOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(),
          .outbound = manager.Outbound(),
          .deployment = manager.Deployment(),
          .shop = manager.Identity()};
}

TPaymentServices PaymentServicesOf(TTavoraManager& manager) {
  // The third member is value-initialized and left at its default.
  return {OutboundServicesOf(manager), OpenUrlServicesOf(manager), {}};
}

TSyncServices SyncServicesOf(TTavoraManager& manager) {
  // Sync receives the port function itself, not the port's value at build time.
  return {OutboundServicesOf(manager), CurrentPortOf(manager), NotifierOf(manager)};
}

TUpdateCheckServices UpdateCheckServicesOf(TTavoraManager& manager) {
  return {.shop = manager.Identity(),
          .deployment = manager.Deployment(),
          .outbound = manager.Outbound(),
          .state = manager.Updates(),
          .notifier = NotifierOf(manager)};
}

TUpdateRouteServices UpdateRouteServicesOf(TTavoraManager& manager) {
  return {.state = manager.Updates(), .desktop = manager.Desktop(), .jobs = manager.Background()};
}

}  // namespace tavora
