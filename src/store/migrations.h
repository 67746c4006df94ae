// The records database's schema version (PRAGMA user_version) and the steps that bring a file
// written by an older release up to the one this program reads.
//
// Versions: 0 is an empty file, or one from the first release, which recorded no version (its
// tables are version 1); each later version is one migration below. A migration runs once,
// in a transaction of its own that also records its version, so a file whose upgrade is cut
// short stays whole at the version before. Before the first migration runs, the file is copied
// beside itself (one copy, replaced at each upgrade).
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <span>
#include <stdexcept>
#include <string>

namespace tavora {

struct TMigration {
  int version;          // the file's version once the step has run
  const char* summary;  // what the step changes, for the log
  void (*apply)(SQLite::Database& db);
};

// The migrations of this release, oldest first; the last one's version is kSchemaVersion.
std::span<const TMigration> Migrations();
extern const int kSchemaVersion;

// The name of the copy kept beside the database before an upgrade.
std::string PreUpgradeCopyPath(const std::string& database_path);

// Raised for a file a newer release has upgraded: this program would not know its columns.
class TNewerDatabaseError : public std::runtime_error {
 public:
  TNewerDatabaseError(int file_version, int known_version);
};

// Reads the file's version only; raises TNewerDatabaseError when it is above known_version. Call
// before anything else touches the file (a newer file is left exactly as it was).
void RefuseNewerDatabase(SQLite::Database& db, int known_version = kSchemaVersion);

// An empty file gets every table at the latest version; an older file is copied beside itself
// and brought up to date by the migrations it has not had; then any table still missing is
// created. Raises (leaving the file at the last version reached) when a step fails.
void UpgradeSchema(SQLite::Database& db, const std::string& database_path,
                   std::span<const TMigration> migrations = Migrations());

}  // namespace tavora
