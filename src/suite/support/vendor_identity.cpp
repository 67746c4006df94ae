/*
 * Builds the identity object that opens every message to the vendor from the shop's slug, name and
 * machine id, plus the program version and the platform name.
 */
#include "suite/support/vendor_identity.h"

#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"

namespace tavora {

Json VendorIdentity(const TShopIdentity& shop) {
  Json identity = Json::object();
  identity["app_slug"] = shop.slug;
  identity["app_name"] = shop.name;
  identity["app_version"] = kTavoraVersion;
  identity["os"] = PlatformName();
  identity["machine_id"] = shop.machine_id;
  return identity;
}

}  // namespace tavora
