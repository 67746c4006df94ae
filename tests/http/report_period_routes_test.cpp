// Reports, the export and the sales spreadsheet for a chosen period, through the real server:
// day boundaries, refusals, refunds of earlier sales, the comparison line, the stylist
// statement, the discounts section and the dated file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/clock.h"
#include "support/correction_rows.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddCreditNote;
using testing::AddLedgerEntry;
using testing::AddPriceChange;
using testing::TRunningServer;
using OrderedJson = nlohmann::ordered_json;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Reads the whole file in binary so line endings are kept; a missing file gives an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ReportPeriodRoutesTest : public ::testing::Test {
 protected:
  // Amina is stylist 1 on 50 % commission; each fade is 800.
  void SetUp() override {
    ASSERT_EQ(Post("/api/stylist", R"({"stylistName":"Amina","commissionPct":50})")->status, 200);
    ASSERT_EQ(Post("/api/service", R"({"serviceName":"Skin Fade","priceKES":800})")->status, 200);
  }
  httplib::Result Post(const std::string& path, const std::string& body) {
    return server_.Client().Post(path, body, "application/json");
  }
  httplib::Result Get(const std::string& path) { return server_.Client().Get(path); }
  // Amina's sale of `fades` skin fades at the clock's time; returns the receipt's sale id.
  int SellAt(const std::string& timestamp, int fades, const std::string& client = "Zawadi") {
    clock_.Set(timestamp);
    auto res = Post("/api/sale", R"({"clientName":")" + client +
                                     R"(","stylistId":1,"services":[{"serviceId":1,"qty":)" +
                                     std::to_string(fades) + R"(}],"paymentMethod":"Cash"})");
    EXPECT_EQ(res->status, 200) << res->body;
    return OrderedJson::parse(res->body)["saleId"].get<int>();
  }
  std::string Preview(const std::string& query) {
    auto res = Get("/api/report-preview?" + query);
    EXPECT_EQ(res->status, 200) << res->body;
    return OrderedJson::parse(res->body)["html"].get<std::string>();
  }

  // Declared before server_ and so constructed first, since members are built in declaration
  // order.
  TPinnedClock clock_{"2026-12-01 09:00:00"};
  TRunningServer server_;
};

TEST_F(ReportPeriodRoutesTest, ASaleBelongsToItsOwnDayAcrossMidnightAndNewYear) {
  // One fade one second before midnight on New Year's Eve and two fades at midnight, so they fall
  // on different days and years.
  SellAt("2026-12-31 23:59:59", 1);
  SellAt("2027-01-01 00:00:00", 2);
  clock_.Set("2027-01-08 10:00:00");
  struct Case {
    const char* period;
    const char* revenue;
    const char* csv_receipts;
  } cases[] = {
      {"from=2026-12-31&to=2026-12-31", "KES 800.00 (1 Receipts)", "SLN-2026-0001"},
      {"from=2027-01-01&to=2027-01-01", "KES 1,600.00 (1 Receipts)", "SLN-2027-0002"},
      {"from=2026-12-25&to=2027-01-07", "KES 2,400.00 (2 Receipts)",
       "SLN-2027-0002 SLN-2026-0001"},
      {"from=2027-01-02&to=2027-01-08", "KES 0.00 (0 Receipts)", ""},
  };
  // The receipt counter carries on across the year while the prefix takes each sale's own year,
  // hence 0001 then 0002; the spreadsheet lists the newest sale first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    EXPECT_TRUE(Has(Preview(std::string("type=period_summary&") + c.period),
                    std::string("<strong>Total Salon Revenue:</strong> ") + c.revenue));
    auto csv = Get(std::string("/api/export/sales.csv?") + c.period);
    ASSERT_EQ(csv->status, 200);
    std::string receipts;
    std::istringstream lines(csv->body);
    std::string line;
    // The receipt number is the first column of each data row.
    std::getline(lines, line);  // the header
    while (std::getline(lines, line))
      receipts += (receipts.empty() ? "" : " ") + line.substr(0, line.find(','));
    EXPECT_EQ(receipts, c.csv_receipts);
  }
  // Without a period: today's reports, and every sale in the spreadsheet.
  EXPECT_TRUE(Has(Preview("type=daily_closing"), "KES 0.00 (0 Receipts)"));
  EXPECT_TRUE(Has(Get("/api/export/sales.csv")->body, "SLN-2026-0001"));
}

TEST_F(ReportPeriodRoutesTest, BadPeriodsAreRefusedOnEveryRoute) {
  const std::string refused =
      R"({"ok":false,"error":"Choose a period of 1 to 366 days with the start before the end."})";
  // A missing end, a missing start, an impossible date, an unpadded month, a reversed range, 367
  // days, a NUL byte and injected text all get the same refusal.
  const char* const queries[] = {
      "from=2027-03-01",
      "to=2027-03-31",
      "from=2027-02-30&to=2027-03-31",
      "from=2027-3-1&to=2027-03-31",
      "from=2027-03-31&to=2027-03-01",
      "from=2027-01-01&to=2028-01-02",
      "from=2027-03-01&to=2027-03-31%00",
      "from=%27%20OR%201=1--&to=2027-03-31",
  };
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    for (const std::string& path : {std::string("/api/report-preview?type=clients&"),
                                    std::string("/api/export/sales.csv?")}) {
      auto res = Get(path + query);
      EXPECT_EQ(res->status, 400);
      EXPECT_EQ(res->body, refused);
    }
    // The export route also reads the period from its query string.
    auto res = Post(std::string("/api/export-reports?") + query, "{}");
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, refused);
  }
  // In a body, a missing end or a non-string value is refused, as is 2028-01-01 to 2029-01-01, 367
  // days.
  const char* const bodies[] = {
      R"({"from":"2027-03-01"})",
      R"({"from":20270301,"to":"2027-03-31"})",
      R"({"from":"2027-03-01","to":["2027-03-31"]})",
      R"({"from":"2028-01-01","to":"2029-01-01"})",  // a leap year and a day
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    auto res = Post("/api/export-reports", body);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, refused);
  }
  // No refusal created the exports folder.
  EXPECT_FALSE(std::filesystem::exists(server_.Folder().Path() + "exports"));
}

TEST_F(ReportPeriodRoutesTest, ARefundCountsInThePeriodItIsGivenAgainstTheNetBefore) {
  const int february_sale = SellAt("2027-02-20 15:00:00", 1);
  SellAt("2027-03-04 10:00:00", 2);
  // A 300 credit note against the February sale, dated in March, counts in March and not in
  // February.
  AddCreditNote(server_.Store(), february_sale, "2027-03-05", 300);
  clock_.Set("2027-04-01 09:00:00");
  // March: 1600 gross less 300 is 1300 net; the 31 days before hold the 800 February sale, (1300 -
  // 800) / 800 = +62.5 %. February has nothing before it to compare. March 5 alone nets -300
  // against March 4's 1600: (-300 - 1600) / 1600 = -118.75 %, shown as -118.8 %.
  struct Case {
    const char* query;
    const char* lines;
  } cases[] = {
      {"from=2027-03-01&to=2027-03-31",
       "<strong>Gross Sales:</strong> KES 1,600.00    <br><strong>Refunds (Credit Notes):"
       "</strong> KES 300.00    <br><strong>Net Takings:</strong> <strong>KES 1,300.00</strong>"
       "    <br><strong>Previous period:</strong> KES 800.00 (+62.5%)"},
      {"from=2027-02-01&to=2027-02-28",
       "<strong>Gross Sales:</strong> KES 800.00    <br><strong>Refunds (Credit Notes):"
       "</strong> KES 0.00    <br><strong>Net Takings:</strong> <strong>KES 800.00</strong>"
       "    <br><strong>Previous period:</strong> KES 0.00 (no takings to compare)"},
      {"from=2027-03-05&to=2027-03-05",
       "<strong>Net Takings:</strong> <strong>-KES 300.00</strong>    <br><strong>Previous "
       "period:</strong> KES 1,600.00 (-118.8%)"},
  };
  for (const Case& c : cases) {
    // Every report kind carries the same takings and comparison lines.
    for (const char* kind : {"daily_closing", "commissions", "services", "clients",
                             "period_summary", "stylist_statement"}) {
      SCOPED_TRACE(std::string(c.query) + " " + kind);
      EXPECT_TRUE(Has(Preview(std::string("type=") + kind + "&" + c.query), c.lines));
    }
  }
  // Today's report compares with nothing.
  EXPECT_FALSE(Has(Preview("type=period_summary"), "Previous period"));
}

TEST_F(ReportPeriodRoutesTest, StylistStatementWithAShareATipAReversalAndAPayout) {
  SellAt("2027-03-04 10:00:00", 2);  // 1,600, commission 800
  // Ledger entries are added straight to the store; the April tip must stay out of the March
  // statement.
  AddLedgerEntry(server_.Store(), 1, "2027-03-06", "share", 150, "SLN-2027-0009");
  AddLedgerEntry(server_.Store(), 1, "2027-03-06", "tip", 200, "SLN-2027-0009");
  AddLedgerEntry(server_.Store(), 1, "2027-03-10", "reversal", -100, "CRN-2027-0001");
  AddLedgerEntry(server_.Store(), 1, "2027-04-02", "tip", 75, "SLN-2027-0012");
  clock_.Set("2027-03-12 10:00:00");
  // Paid on March 12, so it falls in the March statement.
  ASSERT_EQ(Post("/api/commission-payout", R"({"stylistId":1,"amount":500})")->status, 200);
  clock_.Set("2027-04-03 09:00:00");
  const std::string html = Preview("type=stylist_statement&from=2027-03-01&to=2027-03-31");
  // Earned 800 + 150 - 100 = 850, then 850 less the 500 paid gives the 350 shown; the 200 tip has
  // its own column and is not in that figure.
  EXPECT_TRUE(Has(html,
                  "<tr><td><strong>Amina</strong><br><span style=\"font-size:11px;color:#64748b"
                  "\">Chair 1</span></td><td class=\"jr-num\">1</td><td class=\"jr-num\">KES "
                  "1,600.00</td><td class=\"jr-num\">KES 150.00</td><td class=\"jr-num\">KES "
                  "850.00</td><td class=\"jr-num\">KES 200.00</td><td class=\"jr-num\">KES "
                  "500.00</td><td class=\"jr-num\"><strong>KES 350.00</strong></td></tr>"));
  // April: nothing earned or paid yet, the same balance owed.
  EXPECT_TRUE(Has(Preview("type=stylist_statement&from=2027-04-01&to=2027-04-30"),
                  "KES 75.00</td><td class=\"jr-num\">KES 0.00</td><td class=\"jr-num\"><strong>"
                  "KES 350.00</strong></td></tr>"));
}

TEST_F(ReportPeriodRoutesTest, DiscountsOfThePeriodShowOnTheClosingAndTheSummary) {
  const int sale = SellAt("2027-03-04 10:00:00", 1);
  AddPriceChange(server_.Store(), {0, sale, "SLN-2027-0001", "2027-03-04", "2027-03-04 10:00:00",
                                   "Joy", 0, "Skin Fade", 900, 800, "Regular client"});
  AddPriceChange(server_.Store(), {0, sale, "SLN-2027-0001", "2027-03-04", "2027-03-04 10:00:00",
                                   "Joy", -1, "", 800, 700, "Birthday"});
  clock_.Set("2027-03-04 18:00:00");
  const std::string row =
      "<tr><td><strong>SLN-2027-0001</strong><br><span style=\"font-size:11px;color:#64748b\">"
      "2027-03-04 10:00:00</span></td><td>Joy</td><td>Skin Fade</td><td class=\"jr-num\">KES "
      "900.00</td><td class=\"jr-num\"><strong>KES 800.00</strong></td><td>Regular client</td>"
      "</tr>";
  // Shown on today's closing, on a closing for a period and on the period summary.
  for (const char* query : {"type=daily_closing", "type=daily_closing&from=2027-03-01&to=2027-03-31",
                            "type=period_summary&from=2027-03-04&to=2027-03-04"}) {
    SCOPED_TRACE(query);
    const std::string html = Preview(query);
    EXPECT_TRUE(Has(html, "Discounts and price changes</h3>"));
    EXPECT_TRUE(Has(html, row));
    // The bill-level change shows as "Bill discount" with its 800 starting price.
    EXPECT_TRUE(Has(html, "<td>Bill discount</td><td class=\"jr-num\">KES 800.00"));
  }
  EXPECT_TRUE(Has(Preview("type=daily_closing&from=2027-03-05&to=2027-03-31"),
                  "No discounts or price changes in this period."));
  // The commissions report has no discounts section.
  EXPECT_FALSE(Has(Preview("type=commissions&from=2027-03-01&to=2027-03-31"),
                   "Discounts and price changes"));
}

TEST_F(ReportPeriodRoutesTest, DownloadsOfAPeriodCarryItsDates) {
  SellAt("2027-02-28 12:00:00", 1, "February Client");
  SellAt("2027-03-04 10:00:00", 1, "March Client");
  clock_.Set("2027-04-01 09:00:00");
  const std::string dir = server_.Folder().Path() + "exports/";
  // The expected files, in order: each report kind and the spreadsheet, named with the period's
  // start and end.
  const std::vector<std::string> names = {
      "daily_closing_2027-03-01_2027-03-31.html",  "commissions_2027-03-01_2027-03-31.html",
      "services_2027-03-01_2027-03-31.html",       "clients_2027-03-01_2027-03-31.html",
      "period_summary_2027-03-01_2027-03-31.html", "stylist_statement_2027-03-01_2027-03-31.html",
      "salon_sales_2027-03-01_2027-03-31.csv"};
  for (const std::string& ask :
       {std::string(R"({"from":"2027-03-01","to":"2027-03-31"})"), std::string("{}")}) {
    SCOPED_TRACE(ask);
    // Emptying the folder first makes the count of seven cover only this round's files.
    std::filesystem::remove_all(dir);
    const std::string path =
        ask == "{}" ? "/api/export-reports?from=2027-03-01&to=2027-03-31" : "/api/export-reports";
    auto res = Post(path, ask);
    ASSERT_EQ(res->status, 200) << res->body;
    OrderedJson answer = OrderedJson::parse(res->body);
    EXPECT_EQ(answer["from"], "2027-03-01");
    EXPECT_EQ(answer["to"], "2027-03-31");
    EXPECT_EQ(answer["files"].get<std::vector<std::string>>(), names);
    for (const std::string& name : names)
      EXPECT_TRUE(std::filesystem::is_regular_file(dir + name)) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 7);
  }
  EXPECT_TRUE(Has(FileText(dir + names[4]), "Period: 2027-03-01 to 2027-03-31"));
  const std::string csv = FileText(dir + names[6]);
  EXPECT_TRUE(Has(csv, "March Client"));
  // The period's spreadsheet leaves out the February sale.
  EXPECT_FALSE(Has(csv, "February Client"));

  auto download = Get("/api/export/sales.csv?from=2027-03-01&to=2027-03-31");
  ASSERT_EQ(download->status, 200);
  EXPECT_EQ(download->get_header_value("Content-Disposition"),
            "attachment; filename=\"salon_sales_2027-03-01_2027-03-31.csv\"");
  // The download and the exported file are the same bytes.
  EXPECT_EQ(download->body, csv);
  // Without a period the file name carries only the clock's day.
  EXPECT_EQ(Get("/api/export/sales.csv")->get_header_value("Content-Disposition"),
            "attachment; filename=\"salon_sales_2027-04-01.csv\"");
}

}  // namespace
}  // namespace tavora
