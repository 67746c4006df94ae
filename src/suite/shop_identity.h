// Who this installation is: fixed when the manager is built, so any thread reads it with no lock.
// The server's port is not part of it: it can still move when the preferred port is taken.
#pragma once

#include <string>

namespace tavora {

struct TShopIdentity {
  std::string slug;         // trimmed, lower-cased
  std::string name;         // trimmed
  std::string base_dir;     // the installation folder, ending with '/'
  std::string machine_id;   // stable per installation folder
  std::string lan_address;  // the PC's address on the shop's network, as found at start
};

// base_dir + "data/" + file_name.
std::string DataPath(const TShopIdentity& shop, const std::string& file_name);
// base_dir + "backups" (no trailing slash).
std::string BackupsFolder(const TShopIdentity& shop);

}  // namespace tavora
