// The saved customers and the business profile routes.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

// GET: {"ok":true,"profile":...}. POST: applies the body and saves, then
// {"ok":true,"profile":...,"message":"Business details & Tax PIN saved."}.
TApiReply ReadBusinessProfile(TTavoraManager& manager);
TApiReply SaveBusinessProfile(TTavoraManager& manager, const Json& body);

// GET: {"ok":true,"customers":[...]}.
TApiReply ListCustomers(TTavoraManager& manager);
// POST: deletes when the body's "action" is "delete" (any case; needs the delete permission when
// staff access is on), else saves the customer.
TApiReply PostCustomer(TTavoraManager& manager, const TRouteCall& request);
// Removes the customer with the id (query "id", else body "id", both trimmed) and answers the
// remaining list.
TApiReply DeleteCustomer(TTavoraManager& manager, const TRouteCall& request);

void AddCustomerRoutes(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
