// Table creation and first-run seeding of the records store.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

namespace tavora {

// Connection tuning run once after opening (result ignored by design: a file that refuses WAL
// keeps its own journal mode).
extern const char* const kConnectionPragmas;

// Creates each table that does not exist yet, whole, from its column map
// (existing tables and their rows are left as they are). Call inside a transaction.
void CreateMissingTables(SQLite::Database& db);

// Inserts and fills the settings row when the table is empty; a second start changes nothing.
void SeedSettings(SQLite::Database& db);

}  // namespace tavora
