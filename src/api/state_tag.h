// The entity tag of the state snapshot (GET "/api/state"), so a poll of an unchanged shop is
// answered 304 without reading the records again.
#pragma once

#include <string>

#include "store/salon_db.h"

namespace tavora {

// A weak tag, W/"...", that changes exactly when the snapshot's text may: it names the records
// the snapshot reads (version), the day its "today" figures are for (day, "yyyy-mm-dd") and
// this run of the program (a random part drawn at start, so a tag handed out before a restart
// never names the records after it). The snapshot is the same for every caller allowed to
// read it, so no user or session is part of the tag.
std::string StateTag(const TRecordsVersion& version, const std::string& day);

}  // namespace tavora
