// The dashboard's first-run checklist as the server keeps it: whether the shop type has been
// chosen, the one step its records cannot tell (a new shop starts as a beauty salon). Kept in the
// business profile store ("tavora_business.json") as the object member "setupChecklist", which
// the profile routes never write nor show. The other steps are read from the records.
#pragma once

#include "common/json_read.h"
#include "suite/suite_routes.h"

namespace tavora {

class TJsonStores;

inline constexpr const char* kSetupChecklistMember = "setupChecklist";

// {"shopTypeChosen":bool} from the stored profile; a missing member, or one of another type,
// reads as not chosen.
Json SetupChecklistOf(const Json& profile);

// The shop type was chosen (a preset was applied).
void MarkShopTypeChosen(TJsonStores& stores);

// A profile that keeps no checklist yet gets one, with the shop type counted as chosen when
// set_up is true (at start, for a shop set up before the checklist was kept on the server) and
// open when false (when a new shop first saves its details). A kept checklist stays as it is.
void KeepSetupChecklist(TJsonStores& stores, bool set_up);

// GET "/api/tavora/setup-checklist": {"ok":true,"checklist":{"shopTypeChosen":bool}}.
void AddSetupChecklistRoutes(TRouteTable& table, TJsonStores& stores);

}  // namespace tavora
