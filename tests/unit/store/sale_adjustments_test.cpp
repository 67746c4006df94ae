// The rules that must come out to the cent: split parts, discount spreads and share checks.
#include "store/sale_adjustments.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tavora {
namespace {

// Each case sets unrounded parts against the expected cents. In "largest remainder", the floors
// 10.00, 10.00 and 9.99 leave two of 30.01's cents over. They go to the second and third parts
// (0.8 cent remainders) rather than the first (0.4).
TEST(SaleAdjustmentsTest, SplitToTheCentSumsExactlyAndFavoursTheLargestRemainderThenTheFirst) {
  struct {
    const char* name;
    std::vector<double> unrounded;
    std::vector<double> parts;
  } cases[] = {
      {"thirds of a hundred: the first named takes the cent", {100.0 / 3, 100.0 / 3, 100.0 / 3},
       {33.34, 33.33, 33.33}},
      {"largest remainder wins over order", {10.004, 10.008, 9.998}, {10.0, 10.01, 10.0}},
      {"whole cents stay as they are despite float noise", {132.0, 132.0, 136.0},
       {132.0, 132.0, 136.0}},
      {"two cents left over go to the two largest", {0.336, 0.337, 0.337}, {0.33, 0.34, 0.34}},
  };
  // SCOPED_TRACE tags each failure with the case name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> parts = SplitToTheCent(c.unrounded);
    EXPECT_EQ(parts, c.parts);
  }
}

// Only a set whose positive whole percentages use distinct ids and add up to 100 passes. Zero,
// negative, fractional, duplicate-id and 99-total sets fail.
TEST(SaleAdjustmentsTest, SharesMustBeWholeDistinctAndAddUpToAHundred) {
  struct {
    std::vector<TShareInput> shares;
    bool whole;
  } cases[] = {
      {{{1, 34}, {2, 33}, {3, 33}}, true},
      {{{1, 100}}, true},
      {{{1, 50}, {2, 49}}, false},
      {{{1, 50.5}, {2, 49.5}}, false},
      {{{1, 0}, {2, 100}}, false},
      {{{1, 50}, {1, 50}}, false},
      {{{1, -10}, {2, 110}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SharesAreWhole(c.shares), c.whole);
}

// A discount of 100 on 1500.00 spreads as 66.67, 22.22 and 11.11, which sum to exactly 100. The
// second line is then charged 333.33 - 22.22 = 311.11.
TEST(SaleAdjustmentsTest, DiscountSpreadsInProportionAndSumsToTheDiscount) {
  std::vector<TSaleLineItem> items(3);
  items[0].line_total_kes = 1000;
  items[1].line_total_kes = 333.33;
  items[2].line_total_kes = 166.67;
  SpreadDiscount(100, items);
  double spread = 0;
  for (const TSaleLineItem& item : items) spread += item.discount_kes;
  EXPECT_DOUBLE_EQ(spread, 100);
  EXPECT_DOUBLE_EQ(items[0].discount_kes, 66.67);
  EXPECT_DOUBLE_EQ(items[1].ChargedKES(), 311.11);
}

TEST(SaleAdjustmentsTest, DiscountAmountRefusesBeyondTheBillOrAHundredPercent) {
  // 12.5% of 999 is 124.875, which rounds to 124.88.
  EXPECT_EQ(DiscountAmount({.percent = 12.5}, 999).amount, 124.88);
  EXPECT_EQ(DiscountAmount({.amount = 250}, 1000).amount, 250);
  EXPECT_EQ(DiscountAmount({.percent = 101}, 1000).refusal,
            "The discount must be from 0 to 100 percent.");
  EXPECT_EQ(DiscountAmount({.amount = 1000.01}, 1000).refusal,
            "The discount cannot be more than the bill.");
}

}  // namespace
}  // namespace tavora
