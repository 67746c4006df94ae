// POST "/api/refund": a refund of a sale, whole or by line, answered with its credit note in
// both printed forms.
#pragma once

#include "api/caller.h"
#include "api/salon_stage.h"
#include "common/json_read.h"
#include "store/refunds.h"

namespace tavora {

// The row runs through stage, which must outlive it; caller (copied into the row) names the
// credit note's author.
void AddRefundRoutes(TRouteTable& table, TSalonStage& stage, const TCaller& caller);

// The refund a body asks for (the author left empty): "receiptNo"; "lines" (absent or null: the
// whole remainder of the sale), each {"index", "quantity"} (a number, or a text that is exactly
// one; a quantity absent or null: what is left of the line); "reason"; "method"; "mpesaCode";
// "restock" (true unless false).
TRefundRequest ReadRefundRequest(const Json& body);

}  // namespace tavora
