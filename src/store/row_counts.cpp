#include "store/row_counts.h"

#include <stdexcept>

#include "store/salon_db.h"

namespace tavora {
namespace {

bool IsNumberedTable(const std::string& table) {
  return table == "bookings" || table == "sales" || table == "commission_payouts" ||
         table == "walk_ins" || table == "credit_notes";
}

std::string InsertTrigger(const std::string& table) { return "row_count_ins_" + table; }
std::string DeleteTrigger(const std::string& table) { return "row_count_del_" + table; }

bool TriggersInPlace(SQLite::Database& db, const std::string& table) {
  SQLite::Statement q(db,
                      "SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'trigger' AND name "
                      "IN (:ins, :del);");
  q.bind(":ins", InsertTrigger(table));
  q.bind(":del", DeleteTrigger(table));
  q.executeStep();
  // Both triggers must exist; if either is missing, the count is taken again.
  return q.getColumn(0).getInt() == 2;
}

void InstallTriggers(SQLite::Database& db, const std::string& table) {
  // A row replaced by INSERT OR REPLACE must also fire the delete trigger.
  db.exec("PRAGMA recursive_triggers = ON;");
  db.exec(
      "CREATE TEMP TABLE IF NOT EXISTS row_counts (tbl TEXT PRIMARY KEY, n INTEGER NOT NULL, "
      "data_version INTEGER NOT NULL);");
  // The triggers only UPDATE an existing row_counts row, so they count nothing until
  // CountNumberedRows has inserted the table's row just after this call.
  db.exec("CREATE TEMP TRIGGER IF NOT EXISTS " + InsertTrigger(table) + " AFTER INSERT ON main." +
          table + " BEGIN UPDATE row_counts SET n = n + 1 WHERE tbl = '" + table +
          "'; END;");
  db.exec("CREATE TEMP TRIGGER IF NOT EXISTS " + DeleteTrigger(table) + " AFTER DELETE ON main." +
          table + " BEGIN UPDATE row_counts SET n = n - 1 WHERE tbl = '" + table +
          "'; END;");
}

}  // namespace

long long CountNumberedRows(TSalonSpaDB& store, const std::string& table) {
  // The table name is spliced into SQL, so only the fixed names are accepted.
  if (!IsNumberedTable(table)) throw std::invalid_argument("unknown numbered table");
  SQLite::Database& db = store.Connection();
  // Changes whenever another connection has committed since this one last looked.
  const long long version = store.QueryInt("PRAGMA data_version;");
  if (TriggersInPlace(db, table)) {
    SQLite::Statement kept(db,
                           "SELECT n FROM temp.row_counts WHERE tbl = :t AND data_version = :v;");
    kept.bind(":t", table);
    kept.bind(":v", static_cast<int64_t>(version));
    // A missing row or a different data_version falls through to a fresh count.
    if (kept.executeStep()) return kept.getColumn(0).getInt64();
  }
  InstallTriggers(db, table);
  const long long n = store.QueryInt("SELECT COUNT(*) FROM main." + table + ";");
  SQLite::Statement keep(db, "INSERT OR REPLACE INTO temp.row_counts VALUES (:t, :n, :v);");
  keep.bind(":t", table);
  keep.bind(":n", static_cast<int64_t>(n));
  keep.bind(":v", static_cast<int64_t>(version));
  keep.exec();
  return n;
}

}  // namespace tavora
