/*
 * Keeps one mutex per store and sends every write through Write, which seals the store's secret
 * members in a copy, replaces the file atomically and then calls the saved hook with the unsealed
 * document. Save and Update take the store's mutex around Write, while Load takes none. Hold and
 * HoldAll sort and deduplicate their store list before TStoreHold locks each mutex in that order.
 * TStoreHold::Save then writes without locking again and refuses any store outside its list.
 */
#include "suite/json_stores.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tavora {
namespace {

// The enum's value is the index into defaults_ and mutexes_, so only values below kStoreCount may
// reach here.
size_t IndexOf(TStore store) { return static_cast<size_t>(store); }

}  // namespace

TStoreHold::TStoreHold(TJsonStores& stores, std::vector<TStore> held)
    : stores_(&stores), held_(std::move(held)) {
  // Each unique_lock locks as it is constructed, so the mutexes are taken in held_'s order, which
  // HoldSorted has sorted; they unlock when the hold is destroyed.
  for (TStore store : held_) locks_.emplace_back(stores.mutexes_[IndexOf(store)]);
}

Json TStoreHold::Load(TStore store) const { return stores_->Load(store); }

void TStoreHold::Save(TStore store, const Json& doc) {
  if (std::find(held_.begin(), held_.end(), store) == held_.end())
    throw std::logic_error(std::string("store not held: ") + StoreSpec(store).file_name);
  stores_->Write(store, doc);
}

TJsonStores::TJsonStores(std::string data_folder) : data_folder_(std::move(data_folder)) {}

void TJsonStores::SetDefault(TStore store, TMakeDefault make) {
  defaults_[IndexOf(store)] = std::move(make);
}

void TJsonStores::SetSavedHook(TSavedHook hook) { saved_hook_ = std::move(hook); }

Json TJsonStores::Default(TStore store) const {
  if (const TMakeDefault& make = defaults_[IndexOf(store)]) return make();
  return StoreSpec(store).root_is_array ? Json::array() : Json::object();
}

std::string TJsonStores::PathOf(TStore store) const {
  return data_folder_ + StoreSpec(store).file_name;
}

Json TJsonStores::Load(TStore store) const {
  const TStoreSpec& spec = StoreSpec(store);
  std::optional<Json> doc = ReadJsonFile(PathOf(store), spec.root_is_array);
  if (!doc) return Default(store);
  OpenMembers(*doc, spec.sealed_members);
  return *doc;
}

void TJsonStores::Write(TStore store, const Json& doc) const {
  std::filesystem::create_directories(data_folder_);
  // Sealing works on a copy, so the caller's document and the one handed to the saved hook both
  // stay unsealed.
  Json sealed = doc;
  SealMembers(sealed, StoreSpec(store).sealed_members);
  WriteFileAtomically(PathOf(store), FormatStoreText(sealed));
  if (saved_hook_) saved_hook_(store, doc);
}

void TJsonStores::Save(TStore store, const Json& doc) {
  std::lock_guard<std::mutex> guard(mutexes_[IndexOf(store)]);
  Write(store, doc);
}

void TJsonStores::Update(TStore store, const std::function<void(Json&)>& change) {
  std::lock_guard<std::mutex> guard(mutexes_[IndexOf(store)]);
  Json doc = Load(store);
  change(doc);
  Write(store, doc);
}

void TJsonStores::PrependCapped(TStore store, Json entry, size_t cap) {
  Update(store, [&entry, cap](Json& list) {
    if (!list.is_array()) list = Json::array();
    list.insert(list.begin(), std::move(entry));
    while (list.size() > cap) list.erase(list.end() - 1);
  });
}

TStoreHold TJsonStores::HoldSorted(std::vector<TStore> stores) {
  std::sort(stores.begin(), stores.end());
  // Without this a repeated store would lock its own mutex twice and wait on itself; a request for
  // B, A, B locks A and then B.
  stores.erase(std::unique(stores.begin(), stores.end()), stores.end());
  return TStoreHold(*this, std::move(stores));
}

TStoreHold TJsonStores::Hold(std::initializer_list<TStore> stores) {
  return HoldSorted(std::vector<TStore>(stores));
}

TStoreHold TJsonStores::HoldAll() {
  std::vector<TStore> all;
  for (size_t i = 0; i < kStoreCount; ++i) all.push_back(static_cast<TStore>(i));
  return HoldSorted(std::move(all));
}

}  // namespace tavora
