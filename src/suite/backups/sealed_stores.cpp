/*
 * Opens and reseals the secret members of the JSON stores listed in kAllStores. OpenedStoreText
 * turns one store file's bytes into text with its sealed members opened, for packing into a
 * backup. ResealStores rereads each such store from the data folder and saves it through the
 * caller's hold, so the store seals the members again.
 */
#include "suite/backups/sealed_stores.h"

#include "common/json_read.h"
#include "common/text.h"
#include "suite/json_store.h"
#include "suite/json_stores.h"
#include "suite/shop_identity.h"

namespace tavora {
namespace {

constexpr TStore kAllStores[] = {TStore::Integrations, TStore::BackupConfig, TStore::Notifications,
                                 TStore::SmsLog,       TStore::Tickets,      TStore::Business,
                                 TStore::Rbac};

}  // namespace

std::optional<std::string> OpenedStoreText(const std::string& file_name, const std::string& bytes) {
  for (TStore store : kAllStores) {
    const TStoreSpec& spec = StoreSpec(store);
    // File names match ignoring ASCII case; stores that seal nothing are skipped.
    if (spec.sealed_members.empty() || LowerAscii(file_name) != spec.file_name) continue;
    Json doc = ParseJsonOrDiscarded(bytes);
    // A matching name with the wrong root kind yields nullopt at once, without trying the other
    // stores.
    if (spec.root_is_array ? !doc.is_array() : !doc.is_object()) return std::nullopt;
    OpenMembers(doc, spec.sealed_members);
    return FormatStoreText(doc);
  }
  return std::nullopt;
}

void ResealStores(const TShopIdentity& shop, TStoreHold& held) {
  for (TStore store : kAllStores) {
    const TStoreSpec& spec = StoreSpec(store);
    if (spec.sealed_members.empty()) continue;
    std::optional<Json> doc = ReadJsonFile(DataPath(shop, spec.file_name), spec.root_is_array);
    if (!doc) continue;
    OpenMembers(*doc, spec.sealed_members);
    // A store that fails to save does not stop the rest.
    try {
      held.Save(store, *doc);
    } catch (const std::exception&) {
      // The plain file stays readable; it is sealed at the store's next save.
    }
  }
}

}  // namespace tavora
