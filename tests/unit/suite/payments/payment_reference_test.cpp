#include "suite/payments/payment_reference.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "common/clock.h"

namespace tavora {
namespace {

TEST(PaymentReferenceTest, EverySuffixOfASecondOnceThenTheNextSecond) {
  TPinnedClock clock("2026-03-14 10:30:00");
  int waits = 0;
  TPaymentReferences references([&] {
    ++waits;
    clock.Set("2026-03-14 10:30:01");
  });
  const std::regex form(R"(MERCH_20260314103000_(\d{3}))");
  std::set<int> suffixes;
  for (int i = 0; i < 899; ++i) {
    std::smatch match;
    const std::string reference = references.Next();
    ASSERT_TRUE(std::regex_match(reference, match, form)) << reference;
    suffixes.insert(std::stoi(match[1]));
  }
  EXPECT_EQ(suffixes.size(), 899u);
  EXPECT_EQ(*suffixes.begin(), 100);
  EXPECT_EQ(*suffixes.rbegin(), 998);
  EXPECT_EQ(waits, 0);

  // All 899 are taken: the next one waits for the following second, whose suffixes are free.
  EXPECT_EQ(references.Next().substr(0, 21), "MERCH_20260314103001_");
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(references.Next().size(), 24u);
}

TEST(PaymentReferenceTest, SuffixDrawsStayInRange) {
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    const int suffix = RandomReferenceSuffix();
    ASSERT_GE(suffix, 100);
    ASSERT_LE(suffix, 998);
    seen.insert(suffix);
  }
  EXPECT_EQ(seen.size(), 899u);  // odds that 20000 draws miss any value: about 2e-7
}

}  // namespace
}  // namespace tavora
