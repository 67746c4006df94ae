/*
 * Loads, checks and saves retail products. SaveProduct either books a delivery against an existing
 * product through Restock, or validates the full form with RefusalOf. It then inserts or updates
 * the row in one write transaction, drawing a SKU when no usable one was typed. IsLowStock
 * compares stock with the reorder level.
 */
#include "store/products.h"

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/catalogue_codes.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

using Result = TStoreResult<int>;

// Id of the product carrying the SKU, or 0.
int ProductIdBySku(TSalonSpaDB& store, const std::string& sku) {
  SQLite::Statement q(store.Connection(), "SELECT id FROM products WHERE sku = :sk LIMIT 1;");
  q.bind(":sk", sku);
  return q.executeStep() ? q.getColumn("id").getInt() : 0;
}

const char* const kReorderLevelRefused = "Reorder level is not a valid quantity.";
const char* const kAddQtyRefused = "Quantity to add is not a valid quantity.";

// Clamps costs, stock, delivery quantities and reorder levels, so negatives that passed validation
// are stored as 0.
double NotBelowZero(double value) {
  return value < 0 ? 0 : value;
}

// A delivery booked against an existing product; nothing else changes.
Result Restock(TSalonSpaDB& store, int id, double add_qty) {
  // The product's existence is checked inside the transaction, so the row cannot vanish between
  // the check and the update.
  TWriteTransaction tx(store);
  if (!LoadProduct(store, id)) return Result::Refused("Selected retail product was not found.");
  SQLite::Statement update(store.Connection(),
                           "UPDATE products SET stock_qty = stock_qty + :aq WHERE id = :id;");
  update.bind(":aq", RoundMoney(add_qty));
  update.bind(":id", id);
  update.exec();
  tx.Commit();
  return Result::Done(id);
}

const char* RefusalOf(const TProductInput& input, const std::string& name) {
  // Checks run in order and the first failure is the one reported. A value within -0.001 of zero
  // counts as not negative.
  if (name.empty())
    return "Please enter the retail product name (for example: Argan Hair Oil, Braiding Hair).";
  if (!(input.selling_price > 0.009) || !IsStorableNumber(input.selling_price))
    return "Retail selling price must be greater than KES 0.00.";
  if (input.buying_cost < -0.001 || !IsStorableNumber(input.buying_cost))
    return "Buying cost cannot be negative.";
  if (input.stock_qty < -0.001 || !IsStorableNumber(input.stock_qty))
    return "Stock quantity cannot be negative.";
  if (!IsStorableNumber(input.reorder_level)) return kReorderLevelRefused;
  if (!IsStorableNumber(input.add_qty)) return kAddQtyRefused;
  return nullptr;
}

}  // namespace

std::optional<TProductRecord> LoadProduct(TSalonSpaDB& store, int id) {
  if (id < 1) return std::nullopt;
  SQLite::Statement q(store.Connection(), SelectSql(kProductTable, "WHERE id = :id LIMIT 1;"));
  q.bind(":id", id);
  if (!q.executeStep()) return std::nullopt;
  return ReadRecord(q, kProductTable);
}

bool IsLowStock(const TProductRecord& product) {
  // Stock at the level counts as low: stock 5 with a reorder level of 5 is low, while 5.01 is not.
  return product.stock_qty <= product.reorder_level + 0.0001;
}

TStoreResult<int> SaveProduct(TSalonSpaDB& store, const TProductInput& input) {
  const std::string name = Trim(input.name);
  // Only a restock-only form (an existing id, a quantity above 0.009 and no name) skips validation
  // of the full form.
  if (input.id >= 1 && input.add_qty > 0.009 && name.empty()) {
    if (!IsStorableNumber(input.add_qty)) return Result::Refused(kAddQtyRefused);
    return Restock(store, input.id, input.add_qty);
  }
  if (const char* refusal = RefusalOf(input, name)) return Result::Refused(refusal);

  std::string category = Trim(input.category);
  if (category.empty()) category = "Oils & Serums";

  TWriteTransaction tx(store);
  int id = input.id;
  std::string sku = CleanCode(input.code, true);
  // A code shorter than two characters after cleaning is replaced by a drawn RTL- code that no
  // product uses. This also replaces the SKU of an edited product whose code was left blank.
  if (sku.size() < 2) {
    sku = DrawUnusedCatalogueCode("RTL-", name, [&](const std::string& candidate) {
      return ProductIdBySku(store, candidate) != 0;
    });
  } else if (id < 1) {
    id = ProductIdBySku(store, sku);  // a typed SKU that exists edits that product
  }

  const bool is_new = id < 1;
  // The edit form sends the counted stock and may book a delivery in the same step.
  const double stock = NotBelowZero(input.stock_qty) + (is_new ? 0 : NotBelowZero(input.add_qty));
  TProductRecord r;
  r.id = id;
  r.sku = sku;
  r.product_name = name;
  r.category = category;
  r.buying_cost_kes = RoundMoney(NotBelowZero(input.buying_cost));
  r.selling_price_kes = RoundMoney(input.selling_price);
  r.stock_qty = RoundMoney(stock);
  r.reorder_level = RoundMoney(NotBelowZero(input.reorder_level));
  if (is_new) {
    r.created_at = NowTimestamp();
    id = static_cast<int>(InsertRecord(store.Connection(), kProductTable, r));
  } else {
    // created_at is not among the updated columns, so an edit keeps the original creation time.
    SQLite::Statement update(
        store.Connection(),
        UpdateSql(kProductTable, {"sku", "product_name", "category", "buying_cost_kes",
                                  "selling_price_kes", "stock_qty", "reorder_level"}));
    BindRecord(update, kProductTable, r);
    update.exec();
  }
  tx.Commit();
  return Result::Done(id);
}

}  // namespace tavora
