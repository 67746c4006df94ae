/*
 * Covers finding a saved sale by id or receipt number, reading line items from their stored JSON
 * text, and writing items back to JSON. The lookup test sells twice through the store, so sale ids
 * 1 and 2 and their receipt numbers exist. The parse and write tests need no database and check
 * defaults, escaping and number formatting.
 */
#include "store/sales.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddService;
using testing::MustSell;
using testing::TTempAppFolder;

TEST(LoadSaleTest, FindsBySaleIdOrReceiptNumberInAnyCase) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  TSaleRequest request;
  request.services = {{AddService(store, "SRV-CUT", "Haircut", "Barbering", 500), 1, "", 0}};
  const std::string first = MustSell(store, request);
  const std::string second = MustSell(store, request);

  struct Case {
    std::string key;
    std::string receipt;  // empty: not found
  };
  // Sale ids are found after trimming, and receipt numbers in any letter case. Blank keys, id 0,
  // an id past the last sale and an unknown receipt find nothing.
  const Case cases[] = {
      {"1", first},
      {" 2 ", second},
      {"s" + second.substr(1), second},  // "sLN-..." in mixed case
      {"sln" + first.substr(3), first},
      {"", ""},
      {"   ", ""},
      {"0", ""},
      {"3", ""},
      {"SLN-1999-0001", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key '" + c.key + "'");
    auto sale = LoadSale(store, c.key);
    // The key is found exactly when a receipt is expected.
    ASSERT_EQ(sale.has_value(), !c.receipt.empty());
    if (sale) {
      EXPECT_EQ(sale->receipt_no, c.receipt);
      // Each sale was made with one service line.
      EXPECT_EQ(sale->items.size(), 1u);
    }
  }
}

TEST(ParseSaleItemsTest, ReadsWhatIsThereAndDefaultsTheRest) {
  struct Case {
    const char* name;
    const char* items_json;
    std::vector<TSaleLineItem> expected;
  };
  // Broken or non-array text gives no items. An array element that is not an object still gives
  // one default item, and members of the wrong type fall back to their defaults.
  const Case cases[] = {
      {"empty text", "  ", {}},
      {"not JSON", "[{\"kind\":", {}},
      {"not an array", "{\"kind\":\"service\"}", {}},
      {"element that is not an object", "[7]", {TSaleLineItem{}}},
      {"full item",
       "[{\"kind\":\"product\",\"refId\":4,\"code\":\"RTL-OIL\",\"name\":\"Argan Oil\","
       "\"category\":\"Oils\",\"qty\":1.5,\"unitPriceKES\":300,\"lineTotalKES\":450.0}]",
       {{"product", 4, "RTL-OIL", "Argan Oil", "Oils", 1.5, 300, 450}}},
      {"wrong types and missing members take defaults",
       "[{\"kind\":3,\"refId\":\"4\",\"name\":\"Wash\",\"qty\":\"2\",\"unitPriceKES\":null}]",
       {{"service", 0, "", "Wash", "", 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSalonSaleRecord sale;
    sale.items_json = c.items_json;
    // Pre-filled so the test shows ParseSaleItems replaces the list rather than appending to it.
    sale.items = {TSaleLineItem{}};  // left over from elsewhere: replaced
    ParseSaleItems(sale);
    ASSERT_EQ(sale.items.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const TSaleLineItem& got = sale.items[i];
      const TSaleLineItem& want = c.expected[i];
      EXPECT_EQ(got.kind, want.kind);
      EXPECT_EQ(got.ref_id, want.ref_id);
      EXPECT_EQ(got.code, want.code);
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.category, want.category);
      EXPECT_DOUBLE_EQ(got.qty, want.qty);
      EXPECT_DOUBLE_EQ(got.unit_price_kes, want.unit_price_kes);
      EXPECT_DOUBLE_EQ(got.line_total_kes, want.line_total_kes);
    }
  }
}

// Members come out in a fixed order, the embedded quotes are escaped, and whole numbers keep a
// decimal point (2.0, 301.0). An empty list gives "[]".
TEST(SaleItemsJsonTest, KeepsMemberOrderAndWritesNumbersWithAFullStop) {
  const std::string json = SaleItemsJson({{"service", 0, "CUSTOM", "Tint \"Gold\"",
                                           "Salon Service", 2, 150.5, 301}});
  EXPECT_EQ(json,
            "[{\"kind\":\"service\",\"refId\":0,\"code\":\"CUSTOM\",\"name\":\"Tint \\\"Gold\\\"\","
            "\"category\":\"Salon Service\",\"qty\":2.0,\"unitPriceKES\":150.5,"
            "\"lineTotalKES\":301.0}]");
  EXPECT_EQ(SaleItemsJson({}), "[]");
}

}  // namespace
}  // namespace tavora
