#include "suite/support/vendor_identity.h"

#include "suite/suite_helpers.h"
#include "suite/tavora_manager.h"

namespace tavora {

Json VendorIdentity(const TTavoraManager& manager) {
  Json identity = Json::object();
  identity["app_slug"] = manager.AppSlug();
  identity["app_name"] = manager.AppName();
  identity["app_version"] = kTavoraVersion;
  identity["os"] = PlatformName();
  identity["machine_id"] = manager.MachineId();
  return identity;
}

}  // namespace tavora
