/*
 * Keeps the dashboard's first-run checklist inside the business profile store as one object member
 * that holds the shop-type flag. SetupChecklistOf reads it with false as the default.
 * MarkShopTypeChosen sets the flag through the store's Update. KeepSetupChecklist writes a
 * checklist under a hold only when none is kept, and the GET route shows the read view.
 */
#include "suite/customers/setup_checklist.h"

#include "suite/json_stores.h"

namespace tavora {
namespace {

const char* const kShopTypeChosen = "shopTypeChosen";

// A member that is missing or is not an object yields an empty object, so the callers never index
// into a value of another type.
Json KeptChecklist(const Json& profile) {
  auto it = profile.find(kSetupChecklistMember);
  return it != profile.end() && it->is_object() ? *it : Json::object();
}

}  // namespace

Json SetupChecklistOf(const Json& profile) {
  return Json{{kShopTypeChosen, JsonBoolOr(KeptChecklist(profile), kShopTypeChosen, false)}};
}

void MarkShopTypeChosen(TJsonStores& stores) {
  stores.Update(TStore::Business, [](Json& profile) {
    // Member assignment below needs an object, so a stored profile of any other type is replaced
    // first.
    if (!profile.is_object()) profile = Json::object();
    // Starting from the kept checklist keeps any other members it already holds beside the flag.
    Json checklist = KeptChecklist(profile);
    checklist[kShopTypeChosen] = true;
    profile[kSetupChecklistMember] = std::move(checklist);
  });
}

void KeepSetupChecklist(TJsonStores& stores, bool set_up) {
  TStoreHold held = stores.Hold({TStore::Business});
  Json profile = held.Load(TStore::Business);
  if (!profile.is_object()) profile = Json::object();
  // Returning before the save means a kept checklist is never rewritten, even one whose flag is
  // false.
  if (profile.contains(kSetupChecklistMember)) return;
  profile[kSetupChecklistMember] = Json{{kShopTypeChosen, set_up}};
  held.Save(TStore::Business, profile);
}

void AddSetupChecklistRoutes(TRouteTable& table, TJsonStores& stores) {
  table.push_back(
      {"GET",
       "/api/tavora/setup-checklist",
       {TAccessNeed::Read},
       TBodyKind::None,
       [&stores](const TRouteCall&) {
         return SendJsonValue(
             Json{{"ok", true}, {"checklist", SetupChecklistOf(stores.Load(TStore::Business))}});
       }});
}

}  // namespace tavora
