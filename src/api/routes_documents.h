// The document routes: a stored receipt (or, by its number, a credit note) or payout voucher
// again, a report preview, and the export of all reports plus the sales spreadsheet into the
// "exports" folder.
#pragma once

#include <string>

#include "api/salon_routes.h"

namespace tavora {

void AddDocumentRoutes(TRouteTable& table, TSalonStage& stage);

// The decoded value of a query-string parameter; empty when absent.
std::string QueryValue(const std::string& raw_query, const std::string& name);

}  // namespace tavora
