// The data-folder stores that keep secrets sealed with this PC's key, seen from the backups:
// a backup carries them opened (the archive itself is encrypted), and a restore seals them
// again with this PC's key.
#pragma once

#include <optional>
#include <string>

namespace tavora {

class TStoreHold;
struct TShopIdentity;

// For a store file that seals members: its text with those members opened (as the store writes
// it); nullopt for other files or text that is not such a store.
std::optional<std::string> OpenedStoreText(const std::string& file_name, const std::string& bytes);

// Loads and saves again every store that seals members, so restored plain secrets are sealed
// with this PC's key, through held, which covers every store (TJsonStores::HoldAll); a store
// that cannot be saved is left.
void ResealStores(const TShopIdentity& shop, TStoreHold& held);

}  // namespace tavora
