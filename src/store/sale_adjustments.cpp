/*
 * Helpers that checkout uses to turn its inputs into cent-exact amounts and to write the rows a
 * sale leaves behind. DiscountAmount converts a percentage or an amount into money. SpreadDiscount
 * and SetShareCommissions split an amount over lines or shares through SplitToTheCent, so the
 * parts add up exactly. WritePriceChanges and WriteShareAndTipEntries insert rows stamped from one
 * TSaleTrace and open no transaction of their own.
 */
#include "store/sale_adjustments.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "common/money.h"
#include "common/text.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

// Float noise below this (in cents) does not count as a fraction: 132.00 stays 13200 cents.
constexpr double kCentNoise = 1e-6;

// A single unit shows the bare name; otherwise the quantity from FormatQty is appended after " x".
std::string LineName(const TSaleLineItem& item) {
  if (item.qty == 1) return item.name;
  return item.name + " x" + FormatQty(item.qty);
}

void InsertPriceChange(TSalonSpaDB& store, const TSaleTrace& trace, int line_index,
                       const std::string& line_name, double before, double charged,
                       const std::string& reason) {
  TPriceChangeRecord change;
  change.sale_id = trace.sale_id;
  change.receipt_no = trace.receipt_no;
  change.change_date = trace.sale_date;
  change.changed_at = trace.created_at;
  change.author = trace.author;
  change.line_index = line_index;
  change.line_name = line_name;
  change.catalogue_price_kes = before;
  change.charged_price_kes = charged;
  change.reason = reason;
  InsertRecord(store.Connection(), kPriceChangeTable, change);
}

void InsertLedgerEntry(TSalonSpaDB& store, const TSaleTrace& trace, int stylist_id,
                       const char* kind, double amount) {
  TStylistLedgerEntry entry;
  entry.stylist_id = stylist_id;
  entry.entry_date = trace.sale_date;
  entry.kind = kind;
  entry.amount_kes = amount;
  entry.sale_id = trace.sale_id;
  entry.document_no = trace.receipt_no;
  entry.created_at = trace.created_at;
  InsertRecord(store.Connection(), kStylistLedgerTable, entry);
}

}  // namespace

std::optional<std::string> ReasonRefusal(const std::string& reason) {
  if (IsReasonLength(reason)) return std::nullopt;
  return std::string(kPriceReasonMessage);
}

// Example: three parts of 10/3 each are 333.33 cents, floored to 333 each for 999 in all. The
// total rounds to 1000, leaving 1 cent over. The remainders are equal, so the stable sort keeps
// the first part first, giving 3.34, 3.33, 3.33.
std::vector<double> SplitToTheCent(const std::vector<double>& unrounded) {
  std::vector<long long> cents(unrounded.size());
  std::vector<double> remainders(unrounded.size());
  double exact_total = 0;
  long long floored_total = 0;
  for (size_t i = 0; i < unrounded.size(); ++i) {
    const double exact = unrounded[i] * 100;
    // The noise term keeps a value stored as 13199.9999999 cents from being floored to 13199.
    cents[i] = static_cast<long long>(std::floor(exact + kCentNoise));
    remainders[i] = exact - static_cast<double>(cents[i]);
    exact_total += exact;
    floored_total += cents[i];
  }
  long long left_over = std::llround(exact_total) - floored_total;
  std::vector<size_t> order(unrounded.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return remainders[a] > remainders[b] + kCentNoise; });
  // Hands out one cent per part, largest remainder first, until the cents left over run out or
  // every part has had one.
  for (size_t i = 0; left_over > 0 && i < order.size(); ++i, --left_over) ++cents[order[i]];
  std::vector<double> parts;
  for (long long c : cents) parts.push_back(static_cast<double>(c) / 100);
  return parts;
}

bool SharesAreWhole(const std::vector<TShareInput>& shares) {
  double sum = 0;
  std::set<int> named;
  for (const TShareInput& share : shares) {
    // The negated comparison also turns away NaN. A share such as 33.5 is refused, and so is a
    // stylist named twice. An empty list sums to 0 and is refused.
    if (!(share.share_pct >= 1) || share.share_pct != std::floor(share.share_pct)) return false;
    if (!named.insert(share.stylist_id).second) return false;
    sum += share.share_pct;
  }
  return sum == 100;
}

TDiscountAmount DiscountAmount(const TDiscountInput& discount, double total) {
  // A positive percent wins over any amount. For example, 10 percent of 1,234.50 gives 123.45, and
  // exactly 100 percent is allowed.
  if (discount.percent > 0) {
    if (discount.percent > 100) return {0, "The discount must be from 0 to 100 percent."};
    return {RoundMoney(total * discount.percent / 100), std::nullopt};
  }
  const double amount = RoundMoney(discount.amount);
  if (amount > total) return {0, "The discount cannot be more than the bill."};
  return {amount, std::nullopt};
}

void SpreadDiscount(double amount, std::vector<TSaleLineItem>& items) {
  double total = 0;
  for (const TSaleLineItem& item : items) total += item.line_total_kes;
  // With no positive amount or no positive total, discount_kes is left as it was.
  if (!(amount > 0) || !(total > 0)) return;
  std::vector<double> unrounded;
  // Example: 100 over lines of 300 and 600 gives 33.333 and 66.667. The floors are 3333 and 6666
  // cents, with 1 cent over going to the larger remainder, so the lines get 33.33 and 66.67.
  for (const TSaleLineItem& item : items) unrounded.push_back(amount * item.line_total_kes / total);
  const std::vector<double> parts = SplitToTheCent(unrounded);
  for (size_t i = 0; i < items.size(); ++i) items[i].discount_kes = parts[i];
}

void SetShareCommissions(double charged, const std::vector<double>& rates_pct,
                         std::vector<TLineShare>& shares) {
  std::vector<double> unrounded;
  for (size_t i = 0; i < shares.size(); ++i)
    unrounded.push_back(charged * rates_pct[i] / 100 * shares[i].share_pct / 100);
  const std::vector<double> parts = SplitToTheCent(unrounded);
  for (size_t i = 0; i < shares.size(); ++i) shares[i].commission_kes = parts[i];
}

void WritePriceChanges(TSalonSpaDB& store, const TSaleTrace& trace,
                       const std::vector<TSaleLineItem>& items, double bill_before,
                       double discount, const std::string& discount_reason) {
  for (size_t i = 0; i < items.size(); ++i) {
    const TSaleLineItem& item = items[i];
    // A line with no reason is not a price change. line_index is the line's position in items.
    if (item.reason.empty()) continue;
    InsertPriceChange(store, trace, static_cast<int>(i), LineName(item),
                      item.catalogue_unit_price_kes, item.unit_price_kes, item.reason);
  }
  // The bill discount is recorded as line -1, with the bill before it and the rounded bill after
  // it.
  if (discount > 0)
    InsertPriceChange(store, trace, -1, "Bill discount", bill_before,
                      RoundMoney(bill_before - discount), discount_reason);
}

void WriteShareAndTipEntries(TSalonSpaDB& store, const TSaleTrace& trace,
                             const std::vector<TSaleLineItem>& items,
                             const std::vector<TTipInput>& tips) {
  // One "share" entry per share of each line, for the commission SetShareCommissions put there;
  // tips are rounded to the cent before they are written.
  for (const TSaleLineItem& item : items)
    for (const TLineShare& share : item.shares)
      InsertLedgerEntry(store, trace, share.stylist_id, "share", share.commission_kes);
  for (const TTipInput& tip : tips)
    InsertLedgerEntry(store, trace, tip.stylist_id, "tip", RoundMoney(tip.amount));
}

}  // namespace tavora
