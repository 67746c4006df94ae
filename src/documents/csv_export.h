// The sales spreadsheet: one CSV line per stored sale, newest first.
#pragma once

#include <string>

namespace tavora {
class TSalonSpaDB;
}

namespace tavora::documents {

// A field holding a comma, a double quote or a line feed goes between double quotes with inner
// quotes doubled; any other field is written as it is.
std::string CsvField(const std::string& text);

// The sales list as CSV text, exactly the content ExportSalesCsv writes.
std::string SalesCsvText(TSalonSpaDB& store);

// Writes the sales list to file_path (folder created, file replaced whole): UTF-8 without
// byte-order mark, CR LF after every line, amounts with two decimals and a full stop.
// Raises on any failure.
bool ExportSalesCsv(TSalonSpaDB& store, const std::string& file_path);

}  // namespace tavora::documents
