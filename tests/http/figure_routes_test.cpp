/*
 * Checks the daily figures route and the sales CSV download through a running server. Each test
 * starts with one service priced at 800. Sell posts a checkout of that service with the given
 * payment members. DateNewestSale then rewrites the newest sale's date in the store, which spreads
 * sales over past days.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "store/daily_figures.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TRunningServer;
using OrderedJson = nlohmann::ordered_json;

class FigureRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Post("/api/service", R"({"serviceName":"Skin Fade","priceKES":800})")->status, 200);
  }
  httplib::Result Post(const std::string& path, const std::string& body) {
    return server_.Client().Post(path, body, "application/json");
  }
  httplib::Result Get(const std::string& path) { return server_.Client().Get(path); }
  // The client name holds a comma and double quotes, so the CSV output shows both quoting and
  // quote doubling.
  void Sell(const std::string& payment) {
    auto res = Post("/api/sale", R"({"clientName":"Amina, \"Mama\" Njeri","services":[{"serviceId":1}],)" +
                                     payment + "}");
    ASSERT_EQ(res->status, 200) << res->body;
  }
  // Moves the newest sale to another business day.
  void DateNewestSale(const std::string& date) {
    // MAX(id) picks the sale just posted, so this call must come right after the Sell it is meant
    // to move.
    SQLite::Statement q(server_.Store().Connection(),
                        "UPDATE sales SET sale_date = :d WHERE id = (SELECT MAX(id) FROM sales);");
    q.bind(":d", date);
    q.exec();
  }

  TRunningServer server_;
};

// The default 14 days run oldest first, ending with today at index 13. Today's sale has 300 by
// mpesa and 1000 cash on an 800 bill, which leaves 500 change, so cash counts as 500. The card
// sale from two days back lands at index 11. The sale from 20 days back appears only in the
// 366-day list, at index 365 - 20 = 345.
TEST_F(FigureRoutesTest, DailyFiguresListEveryDayWithZerosAndSplitChannels) {
  const std::string today = TodayDate();
  Sell(R"("mpesaAmountKES":300,"mpesaRef":"QAB1C2D3E4","cashAmountKES":1000)");  // change 500
  Sell(R"("cardAmountKES":800)");
  DateNewestSale(DateDaysBefore(today, 2));
  Sell(R"("cashAmountKES":800)");
  DateNewestSale(DateDaysBefore(today, 20));  // outside the default fortnight

  auto res = Get("/api/figures/daily");
  ASSERT_EQ(res->status, 200) << res->body;
  OrderedJson days = OrderedJson::parse(res->body);
  ASSERT_EQ(days.size(), 14u);
  EXPECT_EQ(days.front()["date"], DateDaysBefore(today, 13));
  EXPECT_EQ(days.back().dump(),
            R"({"date":")" + today +
                R"(","salesCount":1,"totalKES":800.0,"mpesaKES":300.0,"cashKES":500.0,"cardKES":0.0})");
  EXPECT_EQ(days[11]["salesCount"], 1);
  EXPECT_EQ(days[11]["cardKES"], 800.0);
  EXPECT_EQ(days[12]["salesCount"], 0);
  EXPECT_EQ(days[12]["totalKES"], 0.0);

  OrderedJson year = OrderedJson::parse(Get("/api/figures/daily?days=366")->body);
  ASSERT_EQ(year.size(), 366u);
  EXPECT_EQ(year[366 - 21]["cashKES"], 800.0);
  EXPECT_EQ(OrderedJson::parse(Get("/api/figures/daily?days=1")->body).size(), 1u);
}

TEST_F(FigureRoutesTest, DaysOutsideOneToAYearAreRefused) {
  // Zero, 367, a negative number, text, a fraction, exponent notation and a huge number all get
  // the same 400 answer.
  for (const char* days : {"0", "367", "-3", "abc", "14.5", "1e2", "99999999999"}) {
    SCOPED_TRACE(days);
    auto res = Get(std::string("/api/figures/daily?days=") + days);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body,
              R"({"ok":false,"error":"The number of days must be a whole number from 1 to 366."})");
  }
}

// The download must equal the file the export writes. The client name shows doubled quotes inside
// a quoted field, and the amount has two decimals.
TEST_F(FigureRoutesTest, SalesCsvDownloadIsTheExportedSpreadsheetAsAnAttachment) {
  Sell(R"("cashAmountKES":800)");
  auto res = Get("/api/export/sales.csv");
  ASSERT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_EQ(res->get_header_value("Content-Disposition"),
            "attachment; filename=\"salon_sales_" + TodayDate() + ".csv\"");
  ASSERT_EQ(Post("/api/export-reports", "{}")->status, 200);
  std::ifstream file(server_.Folder().Path() + "exports/salon_sales_summary.csv",
                     std::ios::binary);
  const std::string exported((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(res->body, exported);
  EXPECT_NE(res->body.find("\"Amina, \"\"Mama\"\" Njeri\""), std::string::npos);
  EXPECT_NE(res->body.find(",800.00,"), std::string::npos);
}

}  // namespace
}  // namespace tavora
