// Pieces every management report is built from: table rows, the period's takings lines, the
// comparison with the period before, and the list of discounts and price changes. Pure
// rendering; every text from the records is escaped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/period_takings.h"
#include "store/records.h"

namespace tavora::documents {

// An amount as "KES 1,250.50", escaped.
std::string EscKes(double amount);

// A table row spanning columns, with message centred and muted.
std::string EmptyRow(int columns, const char* message);

// The muted caption under a cell's main text, opened; the caller closes the span.
inline constexpr const char* kRowCaption = "<br><span style=\"font-size:11px;color:#64748b\">";

// A section heading inside a report; top_px is the space above it.
std::string SectionHeading(const char* title, int top_px = 14);

// One row text per record concatenated; the empty-table row when there are none.
template <typename R, typename RowHtml>
std::string TableRows(const std::vector<R>& records, RowHtml row_html,
                      const std::string& empty_row) {
  std::string rows;
  for (const R& record : records) rows += row_html(record);
  return rows.empty() ? empty_row : rows;
}

// What the house keeps of the period's net takings once the period's commission is earned; never
// below zero.
double HouseShare(double net_kes, double earned_commission_kes);

// "(+12.5%)": the change from previous to current, in per cent of the previous amount's size,
// one decimal, the sign always shown; "(no takings to compare)" when previous is zero.
std::string ChangeAgainst(double current, double previous);

// The period's "Gross Sales:", "Refunds (Credit Notes):" and "Net Takings:" lines, and
// "Previous period: KES x (+y.y%)" when previous_net is given.
std::string TakingsLines(const TPeriodTakings& takings, std::optional<double> previous_net);

// "Discounts and price changes": who, when, which line, the catalogue and the charged price,
// and why, in the order they were made.
std::string PriceChangesSection(const std::vector<TPriceChangeRecord>& changes);

}  // namespace tavora::documents
