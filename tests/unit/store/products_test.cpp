/*
 * Tests SaveProduct and LoadProduct. Refusals must come in a fixed order and write nothing. A new
 * product's values are trimmed, rounded and clamped, and its SKU and category are generated. An
 * edit stores counted stock plus a delivery, and a save carrying only an id and add_qty works as a
 * restock. A typed SKU that matches an existing one in any case updates that product. An edit onto
 * another product's SKU throws without changing any rows.
 */
#include "store/products.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "support/table_rows.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TableRows;
using testing::TTempAppFolder;

// Every product built here costs 100 and has a reorder level of 5 unless the test overrides them.
TProductInput Product(const char* code, const char* name, double price, double stock) {
  TProductInput in;
  in.code = code;
  in.name = name;
  in.selling_price = price;
  in.stock_qty = stock;
  in.buying_cost = 100;
  in.reorder_level = 5;
  return in;
}

class ProductsTest : public ::testing::Test {
 protected:
  int Save(const TProductInput& in) {
    const auto saved = SaveProduct(db_, in);
    // The test records a failed save but still returns record, which is the new or updated id.
    EXPECT_TRUE(saved.ok) << saved.error;
    return saved.record;
  }

  TTempAppFolder folder_;
  TSalonSpaDB db_{folder_.DatabasePath()};
};

TEST_F(ProductsTest, RefusalsInOrderWriteNothing) {
  const char* const kName =
      "Please enter the retail product name (for example: Argan Hair Oil, Braiding Hair).";
  const char* const kPrice = "Retail selling price must be greater than KES 0.00.";
  const char* const kAddQty = "Quantity to add is not a valid quantity.";
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double price;
    double cost;
    double stock;
    double add;
    const char* error;
  } cases[] = {
      {" ", 0, -5, -5, 0, kName},
      {"", 450, 0, 0, 0.009, kName},  // a delivery this small is no restock
      {"Oil", 0.009, -5, -5, 0, kPrice},
      {"Oil", 450, -0.01, -5, 0, "Buying cost cannot be negative."},
      {"Oil", 450, 0, -0.01, 0, "Stock quantity cannot be negative."},
      // Numbers beyond what the store keeps take the field's message.
      {"Oil", 1e308, 0, 1, 0, kPrice},
      {"Oil", 450, kInf, 1, 0, "Buying cost cannot be negative."},
      {"Oil", 450, 0, 1e13, 0, "Stock quantity cannot be negative."},
      {"Oil", 450, 0, 1, kInf, kAddQty},
      {"", 450, 0, 0, 1e13, kAddQty},  // a restock
  };
  // Each case edits this saved product; the rows show the order name, price, cost, stock, then
  // added quantity, and that values too large or infinite take their own field's message.
  const int id = Save(Product("OIL", "Argan Oil", 450, 10));
  const std::string before = TableRows(db_, "products");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Product sets the code to OIL, so each case edits the saved row by id using the case's
    // values.
    TProductInput in = Product("OIL", c.name, c.price, c.stock);
    in.id = id;
    in.buying_cost = c.cost;
    in.add_qty = c.add;
    const auto saved = SaveProduct(db_, in);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.error, c.error);
    EXPECT_EQ(TableRows(db_, "products"), before);
  }
}

TEST_F(ProductsTest, NewProductValues) {
  // An empty code makes the store generate a SKU; the name is trimmed, 450.005 is stored as 450,
  // and the tiny negative values are stored as 0.
  TProductInput in = Product("", "  Argan Hair Oil ", 450.005, -0.0005);
  in.buying_cost = -0.0005;
  in.reorder_level = -3;
  // add_qty = 7 on a new product is ignored, so the stored stock stays at 0 rather than 7.
  in.add_qty = 7;  // ignored for a new product
  const auto p = LoadProduct(db_, Save(in));
  ASSERT_TRUE(p);
  // The pattern expects RTL-ARGANH followed by a two-digit number from 10 to 99.
  EXPECT_TRUE(std::regex_match(p->sku, std::regex("RTL-ARGANH[1-9][0-9]"))) << p->sku;
  EXPECT_EQ(p->product_name, "Argan Hair Oil");
  // No category is given, so the one stored is assigned by the store.
  EXPECT_EQ(p->category, "Oils & Serums");
  EXPECT_EQ(p->buying_cost_kes, 0);
  EXPECT_DOUBLE_EQ(p->selling_price_kes, 450);
  EXPECT_EQ(p->stock_qty, 0);
  EXPECT_EQ(p->reorder_level, 0);
  EXPECT_EQ(p->sold_qty, 0);
}

TEST_F(ProductsTest, EditStoresCountedStockPlusDelivery) {
  struct Case {
    double stock;
    double add;
    double stored;
  } cases[] = {{10, 5, 15}, {10, -3, 10}, {2.5, 0.25, 2.75}, {-0.0005, 4, 4}};
  // 10 + 5 = 15; a delivery of −3 is ignored, leaving 10; 2.5 + 0.25 = 2.75; a counted stock of
  // −0.0005 becomes 0, plus 4 gives 4.
  const int id = Save(Product("GEL", "Edge Gel", 300, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TProductInput in = Product("GEL", "Edge Gel", 300, c.stock);
    in.id = id;
    in.add_qty = c.add;
    EXPECT_EQ(Save(in), id);
    EXPECT_DOUBLE_EQ(LoadProduct(db_, id)->stock_qty, c.stored);
  }
}

TEST_F(ProductsTest, RestockAddsToStockAndTouchesNothingElse) {
  const int other = Save(Product("OIL", "Argan Oil", 450, 1));
  const int id = Save(Product("HAIR", "Braiding Hair", 350, 3.5));
  // sold_qty is set directly so the test can show that the restock leaves it alone.
  db_.Connection().exec("UPDATE products SET sold_qty = 2 WHERE sku = 'HAIR';");

  // Only id and add_qty carry values; the blank name and price, and the IGNORED code, show that a
  // restock changes nothing but stock.
  TProductInput restock;
  restock.id = id;
  restock.add_qty = 12;
  restock.code = "IGNORED";
  EXPECT_EQ(Save(restock), id);
  const auto p = LoadProduct(db_, id);
  ASSERT_TRUE(p);
  // 3.5 on the shelf plus 12 delivered is 15.5.
  EXPECT_DOUBLE_EQ(p->stock_qty, 15.5);
  EXPECT_EQ(p->sku, "HAIR");
  EXPECT_EQ(p->product_name, "Braiding Hair");
  EXPECT_DOUBLE_EQ(p->selling_price_kes, 350);
  EXPECT_EQ(p->sold_qty, 2);
  EXPECT_EQ(LoadProduct(db_, other)->stock_qty, 1);

  const std::string before = TableRows(db_, "products");
  // A restock of an unknown id is refused with a message instead of inserting a row.
  restock.id = 99;
  const auto missing = SaveProduct(db_, restock);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "Selected retail product was not found.");
  EXPECT_EQ(TableRows(db_, "products"), before);
}

TEST_F(ProductsTest, TypedExistingSkuUpdatesThatProduct) {
  const int id = Save(Product("OIL-1", "Argan Oil", 450, 10));
  // oil-1 matches OIL-1 in any case, so the save updates that product instead of adding a second
  // one.
  EXPECT_EQ(Save(Product("oil-1", "Argan Oil 100ml", 500, 8)), id);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM products;"), 1);
  EXPECT_EQ(LoadProduct(db_, id)->product_name, "Argan Oil 100ml");
}

TEST_F(ProductsTest, GeneratedSkuNeverLandsOnAnExistingProduct) {
  // RTL-OIL10 to RTL-OIL98 take 89 of the two-digit suffixes, so a new Oil can only get 99, making
  // 90 products in all.
  for (int n = 10; n <= 98; ++n) {
    const std::string code = "RTL-OIL" + std::to_string(n);
    Save(Product(code.c_str(), "Oil", 100, 1));
  }
  const auto p = LoadProduct(db_, Save(Product("", "Oil", 100, 1)));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->sku, "RTL-OIL99");
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM products;"), 90);
}

TEST_F(ProductsTest, EditOntoAnotherSkuRaisesAndChangesNothing) {
  Save(Product("OIL", "Argan Oil", 450, 10));
  TProductInput gel = Product("GEL", "Edge Gel", 300, 4);
  gel.id = Save(gel);
  const std::string before = TableRows(db_, "products");
  gel.code = "OIL";
  // The save throws a SQLite exception, and the table's rows stay exactly as they were.
  EXPECT_THROW(SaveProduct(db_, gel), SQLite::Exception);
  EXPECT_EQ(TableRows(db_, "products"), before);
}

}  // namespace
}  // namespace tavora
