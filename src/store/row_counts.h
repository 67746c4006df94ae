// Row counts of the numbered tables without counting years of rows on every new number.
#pragma once

#include <string>

namespace tavora {

class TSalonSpaDB;

// COUNT(*) of bookings, sales, commission_payouts, walk_ins or credit_notes (any other name
// raises). The count is kept in a temporary table by temporary triggers of this connection, so it
// follows every insert and delete made here, a replaced row included; it is counted afresh when
// another connection has committed since, or when the triggers are gone (a table dropped and made
// again). Temporary objects live outside the database file: backups and the schema are unchanged.
long long CountNumberedRows(TSalonSpaDB& store, const std::string& table);

}  // namespace tavora
