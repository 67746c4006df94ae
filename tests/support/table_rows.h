// Whole-table snapshots, to show that a refused or failed operation changed nothing.
#pragma once

#include <string>

#include "store/salon_db.h"

namespace tavora::testing {

// Every row of the table, every column, in id order, as one text.
std::string TableRows(TSalonSpaDB& store, const std::string& table);

}  // namespace tavora::testing
