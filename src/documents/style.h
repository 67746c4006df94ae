// Building blocks shared by every printable document (receipt, payout voucher, reports):
// escaping, the brand colour, the one style block, the header emblem, the round rubber stamp
// and the barcode-like strip of a document number.
//
// The functions of tavora::documents together form the stateless TSalonReceiptFormatter; all
// are pure and safe to call from any thread. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "store/records.h"

namespace tavora::documents {

// "&" -> "&amp;" (first, so nothing is escaped twice), "<", ">", and the double quote.
// The apostrophe stays as it is.
std::string HtmlEscape(std::string_view text);

// The settings' brand colour trimmed, or "#db2777" when blank. Not escaped.
std::string BrandColor(const TSalonSettings& settings);

// The <style> element of every document; brand_color is the resolved, unescaped colour.
std::string DocumentCss(const std::string& brand_color);

// The header emblem: the shop's logo image when it has one, else a drawn scissors crest.
std::string EmblemHtml(const TSalonSettings& settings, int size_px);

// The round stamp (136 x 136) with the shop name on the top arc, "SALON & SPA * <date>" on the
// bottom arc and the stamp word ("PAID" when blank) in the middle.
std::string StampSvg(const TSalonSettings& settings, const std::string& date_text,
                     const std::string& stamp_word);

// A decorative strip drawn from the bytes of the document number, captioned with the number.
std::string BarcodeSvg(const std::string& document_no);

}  // namespace tavora::documents
