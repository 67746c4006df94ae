// The salon's rows of the route table: reads go through the store's read connection, writes
// run under the salon lock (see TSalonStage). Each row declares the access it needs.
#pragma once

#include "api/caller.h"
#include "api/salon_stage.h"
#include "http/route_table.h"

namespace tavora {

// Appends every salon row, in table order; the rows run through stage, which must outlive them,
// and ask caller about the caller beyond their declared need.
void AddSalonRoutes(TRouteTable& table, TSalonStage& stage, const TCaller& caller);

}  // namespace tavora
