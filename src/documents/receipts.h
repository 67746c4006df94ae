// The A4 receipt of a chair checkout: header, line table, totals, amount in words, barcode strip
// and round "PAID" stamp. An HTML fragment: the style block followed by one div.jr-paper.
#pragma once

#include <string>

#include "store/records.h"

namespace tavora::documents {

// Every value from the sale and the settings is HTML-escaped. Item-less sales are shown from
// their single service and retail fields.
std::string ReceiptHtml(const TSalonSaleRecord& sale, const TSalonSettings& settings);

// The staff word of the HTML documents: staff_label when not blank, else "Stylist / Barber".
std::string DocumentStaffLabel(const TSalonSettings& settings);

}  // namespace tavora::documents
