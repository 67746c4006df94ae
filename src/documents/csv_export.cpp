/*
 * Builds the sales CSV from a fixed header line and one line per sale that the source hands over,
 * each ended by CR LF, and writes that same text to disk through WriteExportFile.
 */
#include "documents/csv_export.h"

#include "documents/export_file.h"
#include "documents/text_columns.h"

namespace tavora::documents {
namespace {

const char* const kHeader =
    "ReceiptNo,Date,Client,Phone,Stylist,Service,ServiceKES,RetailProduct,RetailKES,TotalKES,"
    "CommissionPct,CommissionKES,PaymentMethod,MpesaRef";

std::string SaleLine(const TSalonSaleRecord& sale) {
  // Every amount, the commission percentage included, is written with two decimals through
  // FixedDecimals.
  auto number = [](double amount) { return FixedDecimals(amount, 2); };
  // Fields follow kHeader column by column, 14 in all; text fields pass through CsvField and
  // numbers are written unquoted.
  return CsvField(sale.receipt_no) + "," + CsvField(sale.sale_date) + "," +
         CsvField(sale.client_name) + "," + CsvField(sale.client_phone) + "," +
         CsvField(sale.stylist_name) + "," + CsvField(sale.service_name) + "," +
         number(sale.service_amount_kes) + "," + CsvField(sale.product_name) + "," +
         number(sale.product_amount_kes) + "," + number(sale.total_amount_kes) + "," +
         number(sale.commission_pct) + "," + number(sale.commission_kes) + "," +
         CsvField(sale.payment_method) + "," + CsvField(sale.mpesa_ref);
}

}  // namespace

std::string CsvField(const std::string& text) {
  // Text without a comma, double quote or line feed is returned unchanged.
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    // Each inner quote is doubled, so 5" wig becomes "5"" wig".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string SalesCsvText(const TSalesSource& sales) {
  std::string content = std::string(kHeader) + "\r\n";
  // The source calls the lambda once per sale, so lines appear in whatever order the source
  // delivers them.
  sales([&content](const TSalonSaleRecord& sale) { content += SaleLine(sale) + "\r\n"; });
  return content;
}

bool ExportSalesCsv(const TSalesSource& sales, const std::string& file_path) {
  WriteExportFile(file_path, SalesCsvText(sales));
  // Failures surface as exceptions from WriteExportFile, so a normal return is always true.
  return true;
}

}  // namespace tavora::documents
