#include "suite/feature_services.h"

#include "suite/tavora_manager.h"

namespace tavora {

TAccessRouteServices AccessRouteServicesOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(), .access = manager.Access(), .shop = manager.Identity()};
}

THardwareServices HardwareServicesOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(),
          .cache = manager.Hardware(),
          .shop = manager.Identity(),
          .deployment = manager.Deployment()};
}

TInfoServices InfoServicesOf(TTavoraManager& manager) {
  return {.shop = manager.Identity(),
          .port = [&manager] { return manager.Port(); },
          .deployment = manager.Deployment(),
          .stores = manager.Stores(),
          .access = manager.Access(),
          .updates = manager.Updates(),
          .hardware = manager.Hardware()};
}

TMessagingServices MessagingServicesOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(),
          .outbound = manager.Outbound(),
          .deployment = manager.Deployment(),
          .shop = manager.Identity()};
}

TNotifier NotifierOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(), .desktop = manager.Desktop(), .app_name = manager.AppName()};
}

TOpenUrlServices OpenUrlServicesOf(TTavoraManager& manager) {
  return {.desktop = manager.Desktop(), .turns = manager.OpenUrlTurns()};
}

TPaymentServices PaymentServicesOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(),
          .outbound = manager.Outbound(),
          .deployment = manager.Deployment(),
          .shop = manager.Identity(),
          .opener = OpenUrlServicesOf(manager)};
}

TSupportServices SupportServicesOf(TTavoraManager& manager) {
  return {.stores = manager.Stores(),
          .outbound = manager.Outbound(),
          .deployment = manager.Deployment(),
          .shop = manager.Identity()};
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
