// The saved customers and the client card: the customers list, save and delete, the card, the
// search at the chair, the journal's notes, and retiring a stylist, service or product.
#pragma once

#include "api/caller.h"
#include "api/salon_stage.h"

namespace tavora {

// The rows run through stage, which must outlive them; caller (copied into the rows) answers the
// gate again for a POST that deletes, and names a note's author.
void AddClientRoutes(TRouteTable& table, TSalonStage& stage, const TCaller& caller);

}  // namespace tavora
