#include "suite/customers/routes.h"

#include "http/refusal.h"
#include "suite/customers/business_profile.h"
#include "suite/json_stores.h"

namespace tavora {

// Reads take no lock: every save replaces the file in one rename, so a read sees the whole
// file before or after it, and never waits for a save.
TApiReply ReadBusinessProfile(TJsonStores& stores) {
  return SendJsonValue(Json{{"ok", true}, {"profile", ProfileView(stores.Load(TStore::Business))}});
}

TApiReply SaveBusinessProfile(TJsonStores& stores, const Json& body) {
  if (auto overlong = OverlongProfileText(body))
    return RefusalAnswer({TRefusalKind::Unprocessable, *overlong});
  TStoreHold held = stores.Hold({TStore::Business});
  Json profile = held.Load(TStore::Business);
  ApplyProfileBody(profile, body);
  held.Save(TStore::Business, profile);
  return SendJsonValue(Json{{"ok", true},
                            {"profile", ProfileView(std::move(profile))},
                            {"message", "Business details & Tax PIN saved."}});
}

void AddBusinessProfileRoutes(TRouteTable& table, TJsonStores& stores) {
  table.push_back({"GET",
                   "/api/tavora/business-profile",
                   {TAccessNeed::Read},
                   TBodyKind::None,
                   [&stores](const TRouteCall&) { return ReadBusinessProfile(stores); }});
  table.push_back(
      {"POST",
       "/api/tavora/business-profile",
       {TAccessNeed::Settings},
       TBodyKind::Json,
       [&stores](const TRouteCall& request) { return SaveBusinessProfile(stores, request.body); }});
}

}  // namespace tavora
