/*
 * Builds paths under the installation folder, whose trailing '/' means no separator is added.
 */
#include "suite/shop_identity.h"

namespace tavora {

std::string DataPath(const TShopIdentity& shop, const std::string& file_name) {
  return shop.base_dir + "data/" + file_name;
}

std::string BackupsFolder(const TShopIdentity& shop) {
  return shop.base_dir + "backups";
}

}  // namespace tavora
