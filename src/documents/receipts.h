// The A4 receipt of a chair checkout: header, line table, totals, amount in words, barcode strip
// and round "PAID" stamp. An HTML fragment: the style block followed by one div.jr-paper.
#pragma once

#include <string>

#include "store/records.h"

namespace tavora::documents {

// Every value from the sale and the settings is HTML-escaped. Item-less sales are shown from
// their single service and retail fields. Each credit note against the sale (sale.refunds) adds
// a line "REFUNDED <credit note no> KES x" below the payment block.
std::string ReceiptHtml(const TSalonSaleRecord& sale, const TSalonSettings& settings);

// "REFUNDED CRN-2026-0001 KES 1,250.00": a receipt's line for one of its credit notes.
std::string RefundLineText(const TRefundMark& mark);

// The staff word of the HTML documents: staff_label when not blank, else "Stylist / Barber".
std::string DocumentStaffLabel(const TSalonSettings& settings);

}  // namespace tavora::documents
