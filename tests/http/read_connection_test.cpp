// GET routes read on the store's read connection: they answer while a sale holds the salon
// lock and an open write transaction, and see only what has been committed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/salon_server.h"
#include "store/salon_db.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using Json = nlohmann::json;
using testing::TRunningServer;

int SalesCount(TRunningServer& server) {
  auto res = server.Client().Get("/api/state");
  EXPECT_TRUE(res);
  if (!res || res->status != 200) return -1;
  return Json::parse(res->body)["kpis"]["salesCount"].get<int>();
}

TEST(ReadConnectionTest, ReadsAnswerWhileASaleHoldsTheSalonLock) {
  TRunningServer server;
  // Were the reads still behind the salon lock, every GET below would wait for this very
  // function to return (and fail when the client gives up).
  server.Server().Salon().WithStore([&](TSalonSpaDB& store) {
    TWriteTransaction tx(store);
    store.Connection().exec(
        "INSERT INTO sales (receipt_no, sale_date, client_name, stylist_name, total_amount_kes, "
        "payment_method, created_at) VALUES ('R1', '2024-01-01', 'Ann', 'S', 500, 'Cash', 'x');");
    EXPECT_EQ(SalesCount(server), 0);  // not committed yet
    for (const char* path : {"/api/figures/daily", "/api/export/sales.csv",
                             "/api/report-preview?type=daily_closing"}) {
      auto res = server.Client().Get(path);
      ASSERT_TRUE(res) << path;
      EXPECT_EQ(res->status, 200) << path;
    }
    tx.Commit();
  });
  EXPECT_EQ(SalesCount(server), 1);
}

}  // namespace
}  // namespace tavora
