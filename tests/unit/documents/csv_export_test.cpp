/*
 * Checks CSV field quoting and a full sales export read back from disk. A field with a comma,
 * double quote or line feed is wrapped in quotes with each inner quote doubled, while a lone
 * carriage return stays unquoted. The export writes a header, then one CRLF-ended row per sale,
 * newest first, with money as plain two-decimal numbers without grouping commas.
 */
#include "documents/csv_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "store/sales.h"
#include "store/salon_db.h"
#include "support/temp_app_folder.h"
#include "unit/documents/report_rows.h"

namespace tavora::documents {
namespace {

using testing::InsertSale;
using testing::TSaleRow;
using testing::TTempAppFolder;

TEST(CsvExportTest, FieldQuoting) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Amina Wanjiru", "Amina Wanjiru"},       {"Otieno, John", "\"Otieno, John\""},
      {"The \"Boss\"", "\"The \"\"Boss\"\"\""}, {"two\nlines", "\"two\nlines\""},
      {"carriage\rreturn", "carriage\rreturn"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST(CsvExportTest, SalesNewestFirstWithPlainNumbersAndCrLf) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  TSaleRow first;
  first.client_name = "Otieno, John";
  first.client_phone = "+254722000111";
  first.stylist_name = "Ama \"Ace\" K";
  first.service_amount_kes = 1000.5;
  first.product_name = "Argan Oil";
  first.product_amount_kes = 250;
  first.total_amount_kes = 1250.5;
  first.commission_pct = 40;
  first.commission_kes = 400.2;
  first.payment_method = "M-Pesa";
  first.mpesa_ref = "QK7H2B9XYZ";
  InsertSale(store, first);
  TSaleRow second;
  second.receipt_no = "SLN-2025-0002";
  second.client_name = "Zo\xC3\xAB";
  // 1234567.891 is expected as 1234567.89: two decimals and no thousands separators.
  second.service_amount_kes = 1234567.891;
  second.total_amount_kes = 1234567.891;
  InsertSale(store, second);

  // Written through a backslash path but read back through a forward-slash one, so both must reach
  // the same file.
  std::string path = folder.Path() + "exports\\salon_sales_summary.csv";  // either slash kind
  // The export pulls rows through the visitor it is given. Here both sales share a date, and the
  // one inserted second must come out first.
  ASSERT_TRUE(ExportSalesCsv(
      [&store](const TSaleVisitor& visit) { VisitSalesNewestFirst(store, visit); }, path));
  std::ifstream in(folder.Path() + "exports/salon_sales_summary.csv", std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(),
            "ReceiptNo,Date,Client,Phone,Stylist,Service,ServiceKES,RetailProduct,RetailKES,"
            "TotalKES,CommissionPct,CommissionKES,PaymentMethod,MpesaRef\r\n"
            "SLN-2025-0002,2025-03-07,Zo\xC3\xAB,,House / Walk-In,Skin Fade,1234567.89,,0.00,"
            "1234567.89,0.00,0.00,Cash,\r\n"
            "SLN-2025-0001,2025-03-07,\"Otieno, John\",+254722000111,\"Ama \"\"Ace\"\" K\","
            "Skin Fade,1000.50,Argan Oil,250.00,1250.50,40.00,400.20,M-Pesa,QK7H2B9XYZ\r\n");
}

}  // namespace
}  // namespace tavora::documents
