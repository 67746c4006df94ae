#include "store/migrations.h"

#include <cstdio>
#include <filesystem>

#include "store/customers.h"
#include "store/schema.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

// Adds the mapped column unless the table already has it, or does not exist yet (it is then
// created whole from its map), so a step is harmless on a file that somehow has it.
template <typename R>
void AddMissingColumn(SQLite::Database& db, const TTableMap<R>& map, const char* column) {
  SQLite::Statement has(db, "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                            "AND name = ?1), (SELECT COUNT(*) FROM pragma_table_info(?1) "
                            "WHERE name = ?2);");
  has.bind(1, map.table);
  has.bind(2, column);
  has.executeStep();
  if (has.getColumn(0).getInt() == 0 || has.getColumn(1).getInt() != 0) return;
  db.exec(std::string("ALTER TABLE ") + map.table + " ADD COLUMN " +
          ColumnDeclaration(map, column) + ";");
}

void AddCustomerToSalesAndBookings(SQLite::Database& db) {
  AddMissingColumn(db, kSaleTable, "customer_id");
  AddMissingColumn(db, kBookingTable, "customer_id");
}

// The customers file of the earlier releases, when one lies beside the database, read into the
// customers table.
void ImportCustomersBeside(SQLite::Database& db) {
  const std::string file = db.getFilename();
  if (file.empty()) return;  // a database in memory has nothing beside it
  const std::filesystem::path beside = std::filesystem::path(file).parent_path();
  ImportCustomersFile(db, (beside / kCustomersFileName).string());
}

// The customers the suite kept in a file beside the database move into the records, where a
// save rewrites one row and a client's sales are a query away. The file itself is left as it
// was. Products can be retired, and sales tell a verified M-Pesa prompt from a typed code.
void KeepClientsInRecords(SQLite::Database& db) {
  db.exec(CreateTableSql(kCustomerTable));
  db.exec(CreateTableSql(kClientNoteTable));
  db.exec(CreateTableSql(kConfirmedPaymentTable));
  AddMissingColumn(db, kProductTable, "active");
  AddMissingColumn(db, kSaleTable, "mpesa_verified");
  ImportCustomersBeside(db);
}

// Money that can be corrected and shared: credit notes against sales, a stylist ledger for
// shared lines, tips and refund reversals, and the trace of every price change and discount.
void KeepMoneyCorrections(SQLite::Database& db) {
  db.exec(CreateTableSql(kCreditNoteTable));
  db.exec(CreateTableSql(kStylistLedgerTable));
  db.exec(CreateTableSql(kPriceChangeTable));
  AddMissingColumn(db, kSaleTable, "discount_kes");
  AddMissingColumn(db, kSaleTable, "discount_reason");
  AddMissingColumn(db, kSaleTable, "tips_kes");
  AddMissingColumn(db, kPayoutTable, "tips_kes");
}

// Clients who walk in wait in a queue kept in the records, so it survives a restart; stylists
// keep their working hours.
void KeepWalkInQueueAndHours(SQLite::Database& db) {
  db.exec(CreateTableSql(kWalkInTable));
  AddMissingColumn(db, kStylistTable, "working_hours");
}

constexpr TMigration kMigrations[] = {
    {2, "sales and bookings name the saved customer", &AddCustomerToSalesAndBookings},
    {3, "saved customers and their journal, retired products, verified M-Pesa prompts",
     &KeepClientsInRecords},
    {4, "credit notes, tips, shared service lines and price changes with a reason",
     &KeepMoneyCorrections},
    {5, "the walk-in queue and stylists' working hours", &KeepWalkInQueueAndHours},
};

int FileVersion(SQLite::Database& db) {
  SQLite::Statement version(db, "PRAGMA user_version;");
  return version.executeStep() ? version.getColumn(0).getInt() : 0;
}

void RecordVersion(SQLite::Database& db, int version) {
  db.exec("PRAGMA user_version = " + std::to_string(version) + ";");
}

bool HasTables(SQLite::Database& db) {
  SQLite::Statement tables(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table';");
  return tables.executeStep() && tables.getColumn(0).getInt() > 0;
}

// A consistent copy through SQLite's online backup (synced to the disk when it completes),
// written under a temporary name and renamed over the last copy only once whole.
void KeepPreUpgradeCopy(SQLite::Database& db, const std::string& database_path) {
  const std::string copy = PreUpgradeCopyPath(database_path);
  const std::string partial = copy + ".partial";
  std::error_code ec;
  std::filesystem::remove(partial, ec);
  try {
    db.backup(partial.c_str(), SQLite::Database::Save);
    std::filesystem::rename(partial, copy);
  } catch (const std::exception& e) {
    std::filesystem::remove(partial, ec);
    throw std::runtime_error(std::string("The database could not be copied before its upgrade, "
                                         "so it was not upgraded: ") + e.what());
  }
}

// A new file beside an earlier release's customers file (its database was lost or removed) takes
// those customers in too.
void CreateLatestSchema(SQLite::Database& db, int latest) {
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  CreateMissingTables(db);
  ImportCustomersBeside(db);
  RecordVersion(db, latest);
  tx.commit();
}

void RunMigration(SQLite::Database& db, const TMigration& migration) {
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  migration.apply(db);
  RecordVersion(db, migration.version);
  tx.commit();
  std::fprintf(stderr, "Records database upgraded to version %d: %s.\n", migration.version,
               migration.summary);
}

}  // namespace

std::span<const TMigration> Migrations() { return kMigrations; }
const int kSchemaVersion = std::end(kMigrations)[-1].version;

std::string PreUpgradeCopyPath(const std::string& database_path) {
  return database_path + ".pre_upgrade.bak";
}

TNewerDatabaseError::TNewerDatabaseError(int file_version, int known_version)
    : std::runtime_error("it was written by a newer release of Tavora Salon (database version " +
                         std::to_string(file_version) + "; this program reads up to version " +
                         std::to_string(known_version) +
                         "). Install that release or a newer one; the file was left as it is.") {}

void RefuseNewerDatabase(SQLite::Database& db, int known_version) {
  const int version = FileVersion(db);
  if (version > known_version) throw TNewerDatabaseError(version, known_version);
}

void UpgradeSchema(SQLite::Database& db, const std::string& database_path,
                   std::span<const TMigration> migrations) {
  const int latest = migrations.empty() ? 1 : migrations.back().version;
  if (!HasTables(db)) return CreateLatestSchema(db, latest);
  // The first release kept no version: its tables are version 1.
  const int version = std::max(FileVersion(db), 1);
  if (version < latest) KeepPreUpgradeCopy(db, database_path);
  for (const TMigration& migration : migrations)
    if (migration.version > version) RunMigration(db, migration);
  SQLite::Transaction tx(db);
  CreateMissingTables(db);
  tx.commit();
}

}  // namespace tavora
