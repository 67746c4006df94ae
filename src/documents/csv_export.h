// The sales spreadsheet: one CSV line per stored sale, newest first.
#pragma once

#include <functional>
#include <string>

#include "store/records.h"

namespace tavora::documents {

// A field holding a comma, a double quote or a line feed goes between double quotes with inner
// quotes doubled; any other field is written as it is.
std::string CsvField(const std::string& text);

// Hands every sale to its argument, newest first (for example VisitSalesNewestFirst).
using TSalesSource = std::function<void(const std::function<void(const TSalonSaleRecord&)>&)>;

// The sales the source gives as CSV text, exactly the content ExportSalesCsv writes.
std::string SalesCsvText(const TSalesSource& sales);

// Writes the sales the source gives to file_path (folder created, file replaced whole): UTF-8
// without byte-order mark, CR LF after every line, amounts with two decimals and a full stop.
// Raises on any failure.
bool ExportSalesCsv(const TSalesSource& sales, const std::string& file_path);

}  // namespace tavora::documents
