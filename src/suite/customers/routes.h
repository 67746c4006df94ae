// The saved customers and the business profile routes.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

class TAccessService;
class TJsonStores;

// GET: {"ok":true,"profile":...}. POST: applies the body and saves, then
// {"ok":true,"profile":...,"message":"Business details & Tax PIN saved."}.
TApiReply ReadBusinessProfile(TJsonStores& stores);
TApiReply SaveBusinessProfile(TJsonStores& stores, const Json& body);

// GET: {"ok":true,"customers":[...]}.
TApiReply ListCustomers(TJsonStores& stores);
// POST: deletes when the body's "action" is "delete" (any case; needs the delete permission when
// staff access is on), else saves the customer.
TApiReply PostCustomer(TJsonStores& stores, const TAccessService& access,
                       const TRouteCall& request);
// Removes the customer with the id (query "id", else body "id", both trimmed) and answers the
// remaining list.
TApiReply DeleteCustomer(TJsonStores& stores, const TRouteCall& request);

// The rows read and save through stores; a POST that deletes asks the gate again through access.
// Both must outlive the rows.
void AddCustomerRoutes(TRouteTable& table, TJsonStores& stores, const TAccessService& access);

}  // namespace tavora
