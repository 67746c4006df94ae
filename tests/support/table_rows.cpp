/*
 * Runs SELECT * ordered by id and puts '|' after each column's text, one line per row.
 */
#include "support/table_rows.h"

namespace tavora::testing {

std::string TableRows(TSalonSpaDB& store, const std::string& table) {
  SQLite::Statement q(store.Connection(), "SELECT * FROM " + table + " ORDER BY id;");
  std::string rows;
  while (q.executeStep()) {
    for (int i = 0; i < q.getColumnCount(); ++i) rows += q.getColumn(i).getString() + "|";
    rows += "\n";
  }
  return rows;
}

}  // namespace tavora::testing
