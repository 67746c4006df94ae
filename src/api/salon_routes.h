// The salon's rows of the route table: reads go through the store's read connection, writes
// run under the salon lock (see TSalonStage). Each row declares the access it needs.
#pragma once

#include <functional>

#include "api/caller.h"
#include "api/salon_stage.h"
#include "http/route_table.h"

namespace tavora {

// What the rest of the program hears of salon writes. Each is called after the write has been
// committed and the salon lock let go, so a listener may take the suite's store locks.
struct TSalonEvents {
  std::function<void()> settings_saved;  // the shop details were saved
  std::function<void()> preset_applied;  // a shop type preset was saved
};

// Appends every salon row, in table order; the rows run through stage, which must outlive them,
// ask caller about the caller beyond their declared need, and tell events of their writes.
void AddSalonRoutes(TRouteTable& table, TSalonStage& stage, const TCaller& caller,
                    TSalonEvents events = {});

}  // namespace tavora
