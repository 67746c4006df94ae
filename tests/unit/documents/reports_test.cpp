/*
 * Runs the report builders against a real database in a temporary folder. A fixture seeds stylists
 * and sales with direct SQL, loads report data for 1–9 March 2025, and renders it with fixed
 * settings and preparation date. Tests then look for verbatim HTML fragments. The cases cover how
 * the kind string picks a report, the empty-database placeholders, the daily-closing row limit and
 * totals, and commission balances that reach outside the period. They also cover client grouping,
 * the per-day period summary and its comparison, the stylist statement, and writing a standalone
 * page that replaces the old file and survives a failed write.
 */
#include "documents/reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "store/salon_db.h"
#include "support/temp_app_folder.h"
#include "unit/documents/document_fixtures.h"
#include "unit/documents/report_rows.h"

namespace tavora::documents {
namespace {

using testing::InsertSale;
using testing::SampleSettings;
using testing::TSaleRow;
using testing::TTempAppFolder;

bool Has(const std::string& html, const std::string& part) {
  return html.find(part) != std::string::npos;
}

// Counts overlapping matches too, since the search resumes one character after each hit.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets a fresh folder and database. folder_ is declared first so it exists before store_
// is built from its path.
class ReportsTest : public ::testing::Test {
 protected:
  // The report over the first nine days of March 2025, when the fixtures' sales are made.
  std::string Report(const std::string& kind) {
    TReportData data = LoadReportData(store_, kind, *ChosenPeriod("2025-03-01", "2025-03-09"));
    // Settings are replaced after loading, so the page shows the fixture's names and signature
    // titles.
    data.settings = SampleSettings();
    return ReportHtml(data, "2025-03-09");
  }
  // Every stylist gets the same chair and specialty. The tests rely on the first one added being
  // stylist 1.
  void AddStylist(const std::string& name, double pct) {
    SQLite::Statement q(store_.Connection(),
                        "INSERT INTO stylists (stylist_name, chair_no, specialty, commission_pct, "
                        "created_at) VALUES (:n, 'Chair 2', 'Fades', :p, '2025-01-01 09:00:00');");
    q.bind(":n", name);
    q.bind(":p", pct);
    q.exec();
  }

  TTempAppFolder folder_;
  TSalonSpaDB store_{folder_.DatabasePath()};
};

TEST_F(ReportsTest, KindSelectsReportAndEmptyDatabaseShowsEmptyRows) {
  // The kind is matched after trimming and ignoring case. An empty or unknown kind, such as
  // "weekly", gives the daily closing sheet.
  struct Case {
    const char* kind;
    const char* title;
    const char* empty_row;
  } cases[] = {
      {"", "DAILY CLOSING &amp; PAYMENT RECONCILIATION SHEET", "No salon receipts recorded yet."},
      {"weekly", "DAILY CLOSING &amp; PAYMENT RECONCILIATION SHEET",
       "<tr><td colspan=\"7\" style=\"text-align:center;color:#64748b\">No salon receipts "
       "recorded yet.</td></tr>"},
      {"  CommisSions ", "STYLIST &amp; BARBER COMMISSION STATEMENT",
       "<tr><td colspan=\"6\" style=\"text-align:center;color:#64748b\">No commission payout "
       "vouchers issued yet.</td></tr>"},
      {"services", "TOP SERVICES &amp; RETAIL PRODUCTS PERFORMANCE",
       "No retail products added yet."},
      {"Clients", "CLIENT VISIT &amp; SPENDING SUMMARY", "No client visits recorded yet."},
      {"period_summary", "PERIOD SALES &amp; TAKINGS SUMMARY",
       "No discounts or price changes in this period."},
      {" Stylist_Statement", "STYLIST &amp; BARBER PERIOD STATEMENT",
       "No stylists or barbers added yet."},
  };
  // The header date, the revenue and client totals, the first signature title and the VERIFIED
  // stamp are checked for every kind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string html = Report(c.kind);
    EXPECT_TRUE(Has(html, std::string("margin-top:6px\">") + c.title + "</div>"));
    EXPECT_TRUE(Has(html, c.empty_row));
    EXPECT_TRUE(Has(html, "<div class=\"jr-sub\">Prepared: 2025-03-09</div>"));
    EXPECT_TRUE(Has(html, "<strong>Total Salon Revenue:</strong> KES 0.00 (0 Receipts)</div>"));
    EXPECT_TRUE(Has(html, "<strong>Clients Served:</strong> 0 Unique Clients</div>"));
    EXPECT_TRUE(Has(html, "<div><div class=\"jr-sign-line\">Master Barber</div></div>"));
    EXPECT_TRUE(Has(html, "font-weight=\"900\">VERIFIED</text></svg></div></div>"));
  }
}

TEST_F(ReportsTest, DailyClosingListsNewestHundredWithTotals) {
  // 150 cash sales numbered 1001 to 1150, then one M-Pesa sale, 151 in all.
  for (int i = 1; i <= 150; ++i) {
    TSaleRow row;
    row.receipt_no = "SLN-2025-" + std::to_string(1000 + i);
    row.client_phone = "+2547000" + std::to_string(10000 + i);
    InsertSale(store_, row);
  }
  TSaleRow mpesa;
  mpesa.receipt_no = "SLN-2025-9999";
  mpesa.client_name = "<script>alert(1)</script>";
  mpesa.payment_method = "M-Pesa";
  mpesa.mpesa_ref = "QK7H2B9XYZ";
  mpesa.commission_kes = 320;
  InsertSale(store_, mpesa);

  std::string html = Report("daily_closing");
  // Only 100 rows are listed. The last-inserted sale comes first, followed by 1150 down to 1052.
  EXPECT_EQ(Count(html, "<tr><td><strong>SLN-2025-"), 100u);
  EXPECT_TRUE(Has(html,
                  "<tbody><tr><td><strong>SLN-2025-9999</strong><br><span "
                  "style=\"font-size:11px;color:#64748b\">2025-03-07</span></td><td>"
                  "&lt;script&gt;alert(1)&lt;/script&gt;</td><td>House / Walk-In</td><td>"
                  "Skin Fade</td><td>M-Pesa<br><code>QK7H2B9XYZ</code></td><td "
                  "class=\"jr-num\">KES 320.00</td><td class=\"jr-num\"><strong>KES "
                  "800.00</strong></td></tr>"));
  EXPECT_FALSE(Has(html, "SLN-2025-1051<"));  // the 51st newest row and older are left out
  EXPECT_TRUE(Has(html, "SLN-2025-1052<"));
  EXPECT_FALSE(Has(html, "<script>"));
  // Totals still count every sale: 151 × 800 = 120,800. The house share takes off the one 320
  // commission, leaving 120,480.
  EXPECT_TRUE(Has(html, "KES 120,800.00 (151 Receipts)"));
  EXPECT_TRUE(Has(html,
                  "<strong>Salon House Share (After Commission):</strong> <strong>KES "
                  "120,480.00</strong>"));
}

// Work and vouchers of February count in the balance owed now, not in March's figures.
TEST_F(ReportsTest, CommissionsShowThePeriodsEarningsBesideTheBalanceNow) {
  // In March the first stylist has one 800 sale with 360 commission and a 500 voucher; February
  // adds 200 earned and 50 paid. The row shows March's 360 and 500, but the balance of 10 uses all
  // of it: 360 + 200 − 500 − 50.
  AddStylist("Otieno", 45);
  AddStylist("Amina", 40);
  TSaleRow sale;
  sale.stylist_id = 1;
  sale.stylist_name = "Otieno";
  sale.commission_kes = 360;
  InsertSale(store_, sale);
  TSaleRow february = sale;
  february.receipt_no = "SLN-2025-0000";
  february.sale_date = "2025-02-10";
  february.commission_kes = 200;
  InsertSale(store_, february);
  store_.Connection().exec(
      "INSERT INTO commission_payouts (voucher_no, payout_date, stylist_id, stylist_name, "
      "amount_kes, payment_method, payment_ref, balance_after_kes, created_at) VALUES "
      "('COM-2025-0001', '2025-03-08', 1, 'Otieno', 500, 'M-Pesa', 'QX1', 0, "
      "'2025-03-08 10:00:00'), ('COM-2025-0000', '2025-02-12', 1, 'Otieno', 50, 'Cash', '', 0, "
      "'2025-02-12 10:00:00');");
  std::string html = Report("commissions");
  EXPECT_TRUE(Has(html,
                  "<tr><td><strong>Otieno</strong><br><span style=\"font-size:11px;"
                  "color:#64748b\">Chair 2 &bull; Fades</span></td><td class=\"jr-num\">"
                  "45.0%</td><td class=\"jr-num\">1</td><td class=\"jr-num\">KES 800.00"
                  "</td><td class=\"jr-num\">KES 360.00</td><td class=\"jr-num\">KES "
                  "500.00</td><td class=\"jr-num\"><strong>KES 10.00</strong></td></tr>"
                  "<tr><td><strong>Amina</strong>"));
  EXPECT_TRUE(Has(html,
                  "<tr><td><strong>COM-2025-0001</strong></td><td>2025-03-08</td><td>"
                  "Otieno</td><td>M-Pesa (QX1)</td><td class=\"jr-num\"><strong>KES "
                  "500.00</strong></td><td class=\"jr-num\">KES 0.00</td></tr>"));
  // The February voucher is left out of the voucher list, though it still counts in the balance.
  EXPECT_FALSE(Has(html, "COM-2025-0000"));
  // The summary pairs the period's 360 earned with the 10 due now.
  EXPECT_TRUE(Has(html,
                  "<strong>Commissions Earned vs Paid:</strong> KES 360.00 Earned &bull; "
                  "KES 10.00 Due</div>"));
}

TEST_F(ReportsTest, ClientsWithoutPhoneAreToldApartByTrimmedName) {
  TSaleRow a;
  a.client_name = "Amina";
  InsertSale(store_, a);
  TSaleRow b = a;
  b.receipt_no = "SLN-2025-0002";
  b.client_name = "  amina ";
  b.sale_date = "2025-03-08";
  InsertSale(store_, b);
  std::string html = Report("clients");
  // Both names match once trimmed and case is ignored, giving one client row with 2 visits, the
  // later date and 1,600 spent. The missing phone shows as a placeholder mark.
  EXPECT_EQ(Count(html, "<tr><td><strong>"), 1u);
  EXPECT_TRUE(Has(html,
                  "</strong></td><td>\xE2\x80\x94</td><td class=\"jr-num\">2</td><td>"
                  "2025-03-08</td><td>House / Walk-In</td><td class=\"jr-num\"><strong>KES "
                  "1,600.00</strong></td></tr>"));
}

TEST_F(ReportsTest, PeriodSummaryListsEveryDayAndComparesWithThePeriodBefore) {
  TSaleRow before;
  before.receipt_no = "SLN-2025-0000";
  before.sale_date = "2025-02-25";  // in the nine days before the period
  InsertSale(store_, before);
  for (const char* day : {"2025-03-01", "2025-03-09"}) {
    TSaleRow sale;
    sale.receipt_no = std::string("SLN-") + day;
    sale.sale_date = day;
    InsertSale(store_, sale);
  }
  // The previous period is the nine days just before, so the 25 February sale gives 800, and 1,600
  // against it is +100.0%.
  std::string html = Report("period_summary");
  EXPECT_TRUE(Has(html, "margin-top:6px\">PERIOD SALES &amp; TAKINGS SUMMARY</div>"));
  EXPECT_TRUE(Has(html, "<div class=\"jr-sub\">Period: 2025-03-01 to 2025-03-09</div>"));
  EXPECT_TRUE(Has(html, "<strong>Total Salon Revenue:</strong> KES 1,600.00 (2 Receipts)"));
  EXPECT_TRUE(Has(html, "<strong>Previous period:</strong> KES 800.00 (+100.0%)"));
  // All nine days get a row, not only the two with sales.
  EXPECT_EQ(Count(html, "<tr><td>2025-03-0"), 9u);
  EXPECT_TRUE(Has(html,
                  "<tr><td>2025-03-09</td><td class=\"jr-num\">1</td><td class=\"jr-num\">KES "
                  "800.00</td><td class=\"jr-num\">KES 0.00</td><td class=\"jr-num\"><strong>"
                  "KES 800.00</strong></td></tr>"));
  EXPECT_TRUE(Has(html, "No discounts or price changes in this period."));
}

// Built by hand without the database, so the statement rows alone decide the table.
TEST_F(ReportsTest, StylistStatementShowsThePeriodsFiguresAndTheBalanceNow) {
  TReportData data;
  data.kind = TReportKind::kStylistStatement;
  data.period = *ChosenPeriod("2025-03-01", "2025-03-31");
  data.settings = SampleSettings();
  TStylistPeriodRow row;
  row.stylist.stylist_name = "Otieno <Jr>";
  row.stylist.chair_no = "Chair 2";
  row.stylist.sales_count = 12;
  row.stylist.service_revenue_kes = 9600;
  row.shares_kes = 150;
  row.stylist.earned_commission_kes = 4270;
  row.tips_kes = 600;
  row.stylist.paid_commission_kes = 3000;
  // A negative balance due prints as -KES 120.00 and is not raised to zero.
  row.stylist.balance_due_kes = -120;
  data.statement = {row};
  std::string html = ReportHtml(data, "2025-04-01");
  EXPECT_TRUE(Has(html, "margin-top:6px\">STYLIST &amp; BARBER PERIOD STATEMENT</div>"));
  // Columns are the name over the chair, sales count, service revenue, shares, earned commission,
  // tips, paid, and the balance due in bold.
  EXPECT_TRUE(Has(html,
                  "<tr><td><strong>Otieno &lt;Jr&gt;</strong><br><span style=\"font-size:11px;"
                  "color:#64748b\">Chair 2</span></td><td class=\"jr-num\">12</td><td "
                  "class=\"jr-num\">KES 9,600.00</td><td class=\"jr-num\">KES 150.00</td><td "
                  "class=\"jr-num\">KES 4,270.00</td><td class=\"jr-num\">KES 600.00</td><td "
                  "class=\"jr-num\">KES 3,000.00</td><td class=\"jr-num\"><strong>-KES "
                  "120.00</strong></td></tr>"));
  // An empty statement gives the placeholder row.
  data.statement.clear();
  EXPECT_TRUE(Has(ReportHtml(data, "2025-04-01"), "No stylists or barbers added yet."));
}

// The kind " Weekly" appears untrimmed in the page title, giving two spaces after the separator,
// while the body is the daily closing sheet.
TEST_F(ReportsTest, ExportedPageIsStandaloneAndReplacesTheFile) {
  std::filesystem::path file = folder_.Path() + "exports/nested/report.html";
  ASSERT_TRUE(ExportReportFile(LoadReportData(store_, " Weekly"), " Weekly", file.string()));
  ASSERT_TRUE(ExportReportFile(LoadReportData(store_, " Weekly"), " Weekly",
                               file.string()));  // replaced, not appended
  std::string page = ReadFile(file);
  EXPECT_TRUE(
      page.starts_with("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<title>Tavora Salon Report \xE2\x80\x94  Weekly</title><style>"
                       "body{margin:20px;background:#f8fafc}@media print{body{margin:0;"
                       "background:#fff}.jr-paper{box-shadow:none;border:none}}</style>"
                       "</head><body><style>.jr-paper{"));
  // The page ends with a CRLF after the closing html tag.
  EXPECT_TRUE(page.ends_with("</div></body></html>\r\n"));
  // A single DOCTYPE shows that the second export replaced the file.
  EXPECT_EQ(Count(page, "<!DOCTYPE"), 1u);
  EXPECT_TRUE(Has(page, "DAILY CLOSING"));
}

TEST_F(ReportsTest, FailedWriteRaisesAndKeepsTheEarlierFile) {
  std::filesystem::path dir = folder_.Path() + "exports/";
  ASSERT_TRUE(
      ExportReportFile(LoadReportData(store_, "clients"), "clients", (dir / "a.html").string()));
  // The first export's bytes are kept to compare after the failed write.
  std::string before = ReadFile(dir / "a.html");
  // A folder in the way of the file being written (works under any user, root included).
  std::filesystem::create_directories(dir / "a.html.tmp" / "busy");
  // The page is written to the name plus ".tmp" first. A folder there makes that step throw before
  // the real file is touched, so the earlier page must be unchanged.
  EXPECT_THROW(
      ExportReportFile(LoadReportData(store_, "services"), "services", (dir / "a.html").string()),
      std::exception);
  EXPECT_EQ(ReadFile(dir / "a.html"), before);
  // A file where the folder should be.
  folder_.WriteFile("blocked", "x");
  // A parent path that is a plain file can't become a folder, and the export throws instead of
  // returning false.
  EXPECT_THROW(ExportReportFile(LoadReportData(store_, "clients"), "clients",
                                folder_.Path() + "blocked/b.html"),
               std::exception);
}

}  // namespace
}  // namespace tavora::documents
