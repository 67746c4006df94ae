// The 42-column plain-text receipt for 80 mm thermal roll printers.
//
// Columns are counted in characters, not bytes (see text_columns.h), so accented names keep their
// full width and no cut ever splits a letter.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace tavora::documents {

inline constexpr size_t kThermalColumns = 42;

// Lines of at most 42 characters joined by CR LF, with no line break at the end. Item-less sales
// are printed from their single service and retail fields. Each credit note against the sale adds
// a line "REFUNDED <credit note no> KES x" after the payment lines (wrapped when longer).
std::string ThermalReceiptText(const TSalonSaleRecord& sale, const TSalonSettings& settings);

// The trimmed text centred (left padding only), or cut to 42 characters.
std::string CenterLine(const std::string& text);

// Label on the left, value (at most 22 characters) right-aligned at column 42; a long label is
// cut so that the value always fits.
std::string LabelValueLine(const std::string& label, const std::string& value);

// Appends the trimmed text as lines of at most 42 characters, breaking at the last space between
// columns 13 and 42 (hard at 42 when there is none). Nothing for a blank text.
void AddWrappedLines(std::vector<std::string>& lines, const std::string& text, bool centred);

// The lines joined by CR LF, with trailing blanks and line breaks cut from the end.
std::string JoinThermalLines(const std::vector<std::string>& lines);

// "#,##0.00" without currency; a negative amount keeps its minus sign.
std::string PlainMoney(double amount);

}  // namespace tavora::documents
