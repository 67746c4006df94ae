#include "store/state_snapshot_data.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "store/table_maps.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddService;
using testing::MustSell;
using testing::TTempAppFolder;

// Calls on_statement with the text of every statement the connection starts.
class TStatementHook {
 public:
  TStatementHook(SQLite::Database& db, std::function<void(const std::string&)> on_statement)
      : db_(db), on_statement_(std::move(on_statement)) {
    sqlite3_trace_v2(db_.getHandle(), SQLITE_TRACE_STMT, &TStatementHook::Trace, this);
  }
  ~TStatementHook() { sqlite3_trace_v2(db_.getHandle(), 0, nullptr, nullptr); }

 private:
  static int Trace(unsigned, void* self, void*, void* sql) {
    static_cast<TStatementHook*>(self)->on_statement_(static_cast<const char*>(sql));
    return 0;
  }
  SQLite::Database& db_;
  std::function<void(const std::string&)> on_statement_;
};

TEST(StateSnapshotDataTest, WriteFromAnotherConnectionMidwayShowsInNoPartOrInAll) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  TSalonSpaDB other(folder.DatabasePath());
  const int haircut = AddService(store, "SRV-CUT", "Haircut", "Barbering", 500);
  TSaleRequest sale;
  sale.services = {{haircut, 1, "", 0}};
  sale.payment_method = "Cash";

  bool written = false;
  TStateSnapshotData first;
  {
    // The other connection sells after the figures were read and before the sales list is.
    TStatementHook hook(store.Connection(), [&](const std::string& sql) {
      if (written || sql.find("FROM sales ORDER BY id DESC") == std::string::npos) return;
      written = true;
      MustSell(other, sale);
    });
    first = LoadStateSnapshotData(store);
  }
  ASSERT_TRUE(written);
  EXPECT_EQ(first.kpis.sales_count, 0);
  EXPECT_TRUE(first.recent_sales.empty());

  const TStateSnapshotData second = LoadStateSnapshotData(store);
  EXPECT_EQ(second.kpis.sales_count, 1);
  EXPECT_EQ(second.recent_sales.size(), 1u);
}

// Bookings grow with the years like sales: the snapshot reads them through indexes only
// (the board in index order, the counts from index ranges), never a scan or a sort of them all.
TEST(StateSnapshotDataTest, ReadsBookingsThroughIndexesOnly) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  std::vector<std::string> statements;
  {
    TStatementHook hook(store.Connection(), [&](const std::string& sql) {
      if (sql.find("FROM bookings") != std::string::npos) statements.push_back(sql);
    });
    LoadStateSnapshotData(store);
  }
  ASSERT_EQ(statements.size(), 2u);
  for (const std::string& sql : statements) {
    SQLite::Statement plan(store.Connection(), "EXPLAIN QUERY PLAN " + sql);
    while (plan.executeStep()) {
      const std::string step = plan.getColumn(3).getString();
      SCOPED_TRACE(sql + "\n" + step);
      EXPECT_EQ(step.find("TEMP B-TREE"), std::string::npos);
      if (step.find("bookings") != std::string::npos) {
        EXPECT_NE(step.find("INDEX bookings_"), std::string::npos);
      }
    }
  }
}

template <typename R>
std::vector<std::string> MappedColumns(const TTableMap<R>& map) {
  std::vector<std::string> names;
  for (const TColumn<R>& c : map.columns)
    if (c.name) names.push_back(c.name);
  return names;
}

// A column added to a table but not to its map (or mapped out of order) fails here.
TEST(TableMapsTest, EveryMapNamesItsTablesColumnsInOrder) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  auto table_columns = [&](const std::string& table) {
    std::vector<std::string> names;
    SQLite::Statement q(store.Connection(), "SELECT name FROM pragma_table_info('" + table + "');");
    while (q.executeStep())
      if (table != "settings" || q.getColumn(0).getString() != "id")  // the row is always 1
        names.push_back(q.getColumn(0).getString());
    return names;
  };
  EXPECT_EQ(MappedColumns(kSettingsTable), table_columns("settings"));
  EXPECT_EQ(MappedColumns(kStylistTable), table_columns("stylists"));
  EXPECT_EQ(MappedColumns(kServiceTable), table_columns("services"));
  EXPECT_EQ(MappedColumns(kProductTable), table_columns("products"));
  EXPECT_EQ(MappedColumns(kBookingTable), table_columns("bookings"));
  EXPECT_EQ(MappedColumns(kSaleTable), table_columns("sales"));
  EXPECT_EQ(MappedColumns(kPayoutTable), table_columns("commission_payouts"));
}

}  // namespace
}  // namespace tavora
