#include "documents/csv_export.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "documents/export_file.h"
#include "documents/text_columns.h"
#include "store/salon_db.h"

namespace tavora::documents {
namespace {

const char* const kHeader =
    "ReceiptNo,Date,Client,Phone,Stylist,Service,ServiceKES,RetailProduct,RetailKES,TotalKES,"
    "CommissionPct,CommissionKES,PaymentMethod,MpesaRef";

std::string SaleLine(const SQLite::Statement& row) {
  auto text = [&](const char* column) { return CsvField(row.getColumn(column).getString()); };
  auto number = [&](const char* column) {
    return FixedDecimals(row.getColumn(column).getDouble(), 2);
  };
  return text("receipt_no") + "," + text("sale_date") + "," + text("client_name") + "," +
         text("client_phone") + "," + text("stylist_name") + "," + text("service_name") + "," +
         number("service_amount_kes") + "," + text("product_name") + "," +
         number("product_amount_kes") + "," + number("total_amount_kes") + "," +
         number("commission_pct") + "," + number("commission_kes") + "," + text("payment_method") +
         "," + text("mpesa_ref");
}

}  // namespace

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string SalesCsvText(TSalonSpaDB& store) {
  std::string content = std::string(kHeader) + "\r\n";
  SQLite::Statement sales(store.Connection(), "SELECT * FROM sales ORDER BY id DESC;");
  while (sales.executeStep()) content += SaleLine(sales) + "\r\n";
  return content;
}

bool ExportSalesCsv(TSalonSpaDB& store, const std::string& file_path) {
  WriteExportFile(file_path, SalesCsvText(store));
  return true;
}

}  // namespace tavora::documents
