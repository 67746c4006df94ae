// The credit note of a refund, in both printed forms: the A4 page (an HTML fragment like the
// receipt's: the style block followed by one div.jr-paper) and the 42-column thermal text.
#pragma once

#include <string>

#include "store/records.h"

namespace tavora::documents {

// Header, the original receipt's number, the refunded lines, the refund's method, reason and
// author, the amount in words, the barcode strip and a "REFUNDED" stamp. Every value from the
// note and the settings is HTML-escaped.
std::string CreditNoteHtml(const TCreditNoteRecord& note, const TSalonSettings& settings);

// Lines of at most 42 characters joined by CR LF, with no line break at the end.
std::string ThermalCreditNoteText(const TCreditNoteRecord& note, const TSalonSettings& settings);

}  // namespace tavora::documents
