/*
 * Tests the money and text helpers: cent rounding with ties to even, code cleaning, phone numbers
 * brought to one +254 form, shilling and quantity formatting, number words, amounts written in
 * words, and the range of numbers that may be stored.
 */
#include "common/money.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavora {
namespace {

// Ties go to the even cent: 0.125 becomes 0.12 and 0.375 becomes 0.38, and negatives mirror this,
// with -0.125 becoming -0.12.
TEST(MoneyTest, RoundMoneyKeepsCentsAndTiesToEven) {
  struct Case {
    double in;
    double out;
  } cases[] = {{0.125, 0.12},
               {0.375, 0.38},
               {-0.125, -0.12},
               {2.5, 2.5},
               {1234567.89, 1234567.89},
               {98765432.1, 98765432.1},
               {1000000.015, 1000000.02},
               {0.004, 0.0},
               {19.999, 20.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(RoundMoney(c.in), c.out);
  }
}

// Letters are upper-cased and everything except ASCII letters, digits, underscores and, when kept,
// dashes is dropped. Dashes at either end go too, so "-_-" leaves "_", and accented letters vanish
// entirely.
TEST(MoneyTest, CleanCodeKeepsLettersDigitsAndOptionallyDashes) {
  struct Case {
    const char* in;
    bool keep;
    const char* out;
  } cases[] = {
      {"  hair-cut 2!", true, "HAIR-CUT2"},
      {"  hair-cut 2!", false, "HAIRCUT2"},
      {"--oil--", true, "OIL"},
      {"_a-b_", true, "_A-B_"},
      {"-_-", true, "_"},
      {"\xC3\xA9\xC3\xA0\xC3\xBC", true, ""},  // accented letters only
      {"qk7 h8-x", false, "QK7H8X"},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CleanCode(c.in, c.keep), c.out);
  }
}

// A nine-digit number starting with 7 or 1, written bare or after 0, 254 or +254, becomes +254
// followed by the nine digits, with spaces and dashes removed. Other international numbers keep
// their inner spaces, and anything else is only trimmed.
TEST(MoneyTest, NormalizePhoneGivesKenyanNumbersOneForm) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"0712 345 678", "+254712345678"},
      {"254712345678", "+254712345678"},
      {"+254 712-345-678", "+254712345678"},
      {"712345678", "+254712345678"},
      {"112345678", "+254112345678"},
      {" +44 20 7946 0958 ", "+44 20 7946 0958"},
      {"812345678", "812345678"},
      {"\t07123\n", "07123"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NormalizePhone(c.in), c.out);
  }
}

TEST(MoneyTest, FormatKESUsesCommasFullStopAndSignThreshold) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {1250.5, "KES 1,250.50"},
      {-20, "-KES 20.00"},
      {-0.003, "KES 0.00"},
      {0, "KES 0.00"},
      {1000000, "KES 1,000,000.00"},
      {999.999, "KES 1,000.00"},
      {123456789.12, "KES 123,456,789.12"},
      {1e20, "KES 100,000,000,000,000,000,000.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FormatKES(c.in), c.out);
  }
}

// A value very close to a whole number prints as that integer, as 2.0004 gives "2"; 2.002 is
// already far enough off to print two decimals, "2.00".
TEST(MoneyTest, FormatQtyShowsDecimalsOnlyWhenNeeded) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {2, "2"},   {1.5, "1.50"},    {1200, "1,200"}, {2.0004, "2"},  {2.002, "2.00"},
      {-3, "-3"}, {-1.25, "-1.25"}, {0, "0"},        {-0.0004, "0"}, {1234567.5, "1,234,567.50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FormatQty(c.in), c.out);
  }
}

// Only 1 to 999 get words; 0, 1000 and negatives give empty text. Tens and units are joined with a
// hyphen, as in Forty-Five.
TEST(MoneyTest, NumberWordsCoversZeroToNineHundredNinetyNine) {
  struct Case {
    int in;
    const char* out;
  } cases[] = {{0, ""},
               {7, "Seven"},
               {19, "Nineteen"},
               {20, "Twenty"},
               {45, "Forty-Five"},
               {100, "One Hundred"},
               {115, "One Hundred Fifteen"},
               {999, "Nine Hundred Ninety-Nine"},
               {1000, ""},
               {-1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(NumberWords(c.in), c.out);
  }
}

// The sign is dropped, and the cents show as n/100 after rounding, so 99.996 becomes One Hundred
// with no cents. Above a billion the count of billions is itself written in words, as in One
// Thousand Five Hundred Billion; at 1e18 the formatted figure replaces the words.
TEST(MoneyTest, AmountInWordsWritesShillingsAndCents) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {1250.5, "Kenya Shillings One Thousand Two Hundred Fifty and 50/100 Only"},
      {0, "Kenya Shillings Zero Only"},
      {2000000, "Kenya Shillings Two Million Only"},
      {3.05, "Kenya Shillings Three and 5/100 Only"},
      {1000001.99, "Kenya Shillings One Million One and 99/100 Only"},
      {99.99999, "Kenya Shillings One Hundred Only"},
      {99.996, "Kenya Shillings One Hundred Only"},
      {-45.1, "Kenya Shillings Forty-Five and 10/100 Only"},
      {0.5, "Kenya Shillings Zero and 50/100 Only"},
      {999999999.99,
       "Kenya Shillings Nine Hundred Ninety-Nine Million Nine Hundred Ninety-Nine Thousand "
       "Nine Hundred Ninety-Nine and 99/100 Only"},
      // A thousand million and more: short-scale billions, the count written in words again.
      {1000000000, "Kenya Shillings One Billion Only"},
      {2003004005.5,
       "Kenya Shillings Two Billion Three Million Four Thousand Five and 50/100 Only"},
      {1500000000000.0, "Kenya Shillings One Thousand Five Hundred Billion Only"},
      {1e18, "Kenya Shillings 1,000,000,000,000,000,000.00 Only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(AmountInWords(c.in), c.out);
  }
}

// A storable number is finite with a magnitude of at most 1e12, so 1.000001e12, -2e12, the
// infinities and NaN are refused.
TEST(MoneyTest, StorableNumbersAreFiniteAndAtMostOneTrillion) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    bool storable;
  } cases[] = {{0, true},      {-0.01, true},  {1e12, true},  {-1e12, true},
               {1.000001e12, false}, {-2e12, false}, {1e308, false}, {inf, false},
               {-inf, false},  {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IsStorableNumber(c.value), c.storable);
  }
}

}  // namespace
}  // namespace tavora
