// The document routes: a stored receipt (or, by its number, a credit note) or payout voucher
// again, a report preview, and the export of all reports plus the sales spreadsheet into the
// "exports" folder, for today or a chosen period of days.
#pragma once

#include <optional>
#include <string>

#include "api/salon_routes.h"
#include "common/date_period.h"
#include "documents/csv_export.h"

namespace tavora {

void AddDocumentRoutes(TRouteTable& table, TSalonStage& stage);

// Every sale, or with a period the sales of its days, for the sales spreadsheet.
documents::TSalesSource SalesCsvSource(TSalonSpaDB& store,
                                       const std::optional<TDatePeriod>& period);

// The decoded value of a query-string parameter; empty when absent.
std::string QueryValue(const std::string& raw_query, const std::string& name);

}  // namespace tavora
