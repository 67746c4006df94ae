// TJsonStores: the owner of the data-folder JSON stores (json_store.h). Reads take no lock:
// every save replaces the file in one rename, so a read sees the whole file before or after it.
// Each store has its own lock, held for a save and for a read-modify-write, so a save of
// thousands of customers holds up no other store. Several stores are always locked in the
// order of TStore, so two holders can never wait for each other.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "common/json_read.h"
#include "suite/json_store.h"

namespace tavora {

class TJsonStores;

// Stores held for one change that decides as it goes (load, check, save or not). Saves through
// the hold take no lock again; a store that is not held cannot be saved through it. Never call
// TJsonStores::Save, Update or Hold for a held store while the hold lives: the locks are not
// recursive.
class TStoreHold {
 public:
  TStoreHold(TStoreHold&&) = default;
  TStoreHold& operator=(TStoreHold&&) = default;

  Json Load(TStore store) const;
  // Raises std::logic_error for a store this hold does not cover.
  void Save(TStore store, const Json& doc);

 private:
  friend class TJsonStores;
  TStoreHold(TJsonStores& stores, std::vector<TStore> held);

  TJsonStores* stores_;
  std::vector<TStore> held_;
  std::vector<std::unique_lock<std::mutex>> locks_;
};

class TJsonStores {
 public:
  using TMakeDefault = std::function<Json()>;
  using TSavedHook = std::function<void(TStore, const Json&)>;

  // data_folder ends with '/'.
  explicit TJsonStores(std::string data_folder);

  TJsonStores(const TJsonStores&) = delete;
  TJsonStores& operator=(const TJsonStores&) = delete;

  // The document a store reads as when its file is missing or unreadable; an empty array or
  // object (by the store's root) unless set. Set before serving.
  void SetDefault(TStore store, TMakeDefault make);
  // Called with every document saved, while the store is still locked, so what it keeps follows
  // the order of the saves. Set before serving.
  void SetSavedHook(TSavedHook hook);

  Json Default(TStore store) const;
  // The store's document, or its default when the file is missing, unreadable, not JSON or of
  // the wrong root. Sealed members come back opened.
  Json Load(TStore store) const;
  // Rewrites the store's file atomically under its lock, sealing its secret members. Raises on
  // failure; the old file then stays as it was.
  void Save(TStore store, const Json& doc);
  // Loads, lets change alter the document and saves it, all under the store's lock.
  void Update(TStore store, const std::function<void(Json&)>& change);
  // Inserts entry at the front of a list store, keeps at most cap entries, saves: one update.
  void PrependCapped(TStore store, Json entry, size_t cap);
  // Locks the stores (in TStore order) for a change the caller makes as it goes.
  TStoreHold Hold(std::initializer_list<TStore> stores);
  // Locks every store, for a restore that replaces the data folder's files.
  TStoreHold HoldAll();

 private:
  friend class TStoreHold;
  void Write(TStore store, const Json& doc) const;
  std::string PathOf(TStore store) const;
  TStoreHold HoldSorted(std::vector<TStore> stores);

  std::string data_folder_;
  std::array<TMakeDefault, kStoreCount> defaults_;
  TSavedHook saved_hook_;
  std::array<std::mutex, kStoreCount> mutexes_;
};

}  // namespace tavora
