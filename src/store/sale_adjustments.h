// What a checkout may change about the catalogue's bill, and how: a line's price with a reason, a
// bill discount spread over the lines, team-split lines and tips. The rules that must come out to
// the cent live here; checkout applies them inside its transaction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

inline constexpr const char* kPriceReasonMessage =
    "Please give a reason for the price change (1-200 characters).";
inline constexpr const char* kSharesMessage =
    "The shares of a line must be whole numbers that add up to 100.";
// The store's refusal of a price change or discount by a caller without the permission; the
// route answers it with the access gate's own refusal.
inline constexpr const char* kPriceChangeNotPermitted =
    "Your role may not change prices or give discounts.";

// A bill discount as requested: a percentage or an amount, with its reason.
struct TDiscountInput {
  double percent = 0;
  double amount = 0;
  std::string reason;
  bool Given() const { return percent > 0 || amount > 0; }
};

struct TTipInput {
  int stylist_id = 0;
  double amount = 0;
};

// nullopt when reason is 1-200 characters after trimming, else the refusal.
std::optional<std::string> ReasonRefusal(const std::string& reason);

// The parts rounded down to the cent, the cents left over given one each to the largest
// remainders (the earlier part first on a tie), so they sum exactly to the cent-rounded sum of
// the unrounded parts.
std::vector<double> SplitToTheCent(const std::vector<double>& unrounded);

// Shares that are whole numbers of at least 1 adding up to 100, each naming a stylist once.
bool SharesAreWhole(const std::vector<TShareInput>& shares);

// The discount in money for a bill of total, or the refusal of a percentage outside 0-100 or
// an amount beyond the bill.
struct TDiscountAmount {
  double amount = 0;
  std::optional<std::string> refusal;
};
TDiscountAmount DiscountAmount(const TDiscountInput& discount, double total);

// Sets each line's discount_kes: amount spread over the lines in proportion to their totals.
void SpreadDiscount(double amount, std::vector<TSaleLineItem>& items);

// The commission of each share of a line charged `charged`, at each stylist's own rate
// (rates_pct, in the shares' order), split to the cent.
void SetShareCommissions(double charged, const std::vector<double>& rates_pct,
                         std::vector<TLineShare>& shares);

// The rows a sale leaves beside itself: a price change per changed line and one for the bill
// discount, and a stylist ledger entry per share and per tip.
struct TSaleTrace {
  int sale_id = 0;
  std::string receipt_no;
  std::string sale_date;
  std::string created_at;
  std::string author;
};
void WritePriceChanges(TSalonSpaDB& store, const TSaleTrace& trace,
                       const std::vector<TSaleLineItem>& items, double bill_before,
                       double discount, const std::string& discount_reason);
void WriteShareAndTipEntries(TSalonSpaDB& store, const TSaleTrace& trace,
                             const std::vector<TSaleLineItem>& items,
                             const std::vector<TTipInput>& tips);

}  // namespace tavora
