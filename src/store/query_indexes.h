// Secondary indexes that keep the dashboard, the state snapshot and checkout fast on shops
// with years of sales. They only speed queries up; no answer depends on them.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

namespace tavora {

// Creates the indexes that are missing (IF NOT EXISTS), so an existing database gains them at
// the next start and keeps its data.
void CreateQueryIndexes(SQLite::Database& db);

}  // namespace tavora
