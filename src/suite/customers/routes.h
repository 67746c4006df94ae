// The business profile routes.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

class TJsonStores;

// GET: {"ok":true,"profile":...}. POST: applies the body and saves, then
// {"ok":true,"profile":...,"message":"Business details & Tax PIN saved."}.
TApiReply ReadBusinessProfile(TJsonStores& stores);
TApiReply SaveBusinessProfile(TJsonStores& stores, const Json& body);

// The rows read and save through stores, which must outlive them.
void AddBusinessProfileRoutes(TRouteTable& table, TJsonStores& stores);

}  // namespace tavora
