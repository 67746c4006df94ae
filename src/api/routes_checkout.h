// POST "/api/sale" and "/api/commission-payout": record the sale or payout and answer with its
// printable documents.
#pragma once

#include "api/caller.h"
#include "api/salon_routes.h"
#include "common/json_read.h"
#include "store/records.h"

namespace tavora {

void AddCheckoutRoutes(TRouteTable& table, TSalonStage& stage, const TCaller& caller);

// The service lines of a checkout body: the "services" array when it has elements, otherwise
// one line from the flat members (none when that names neither a catalogue service nor a
// priced custom service).
TSvcInputDynArray ReadServiceInputs(const Json& body);

// The product lines: the "products" array when it has elements, otherwise one line when
// "productId" is above 0.
TProdInputDynArray ReadProductInputs(const Json& body);

}  // namespace tavora
