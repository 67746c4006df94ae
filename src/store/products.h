// Retail products: prices, stock and SKUs.
#pragma once

#include <optional>
#include <string>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// nullopt when id < 1 or no row has it. Columns are copied unchanged.
std::optional<TProductRecord> LoadProduct(TSalonSpaDB& store, int id);

// Stock at or below the reorder level (with 0.0001 of slack).
bool IsLowStock(const TProductRecord& product);

struct TProductInput {
  int id = 0;  // below 1: new, or the product already carrying the code
  std::string code;
  std::string name;
  std::string category;
  double buying_cost = 0;
  double selling_price = 0;
  double stock_qty = 0;
  double reorder_level = 0;
  double add_qty = 0;  // delivery added to the stock of an existing product
};

// Creates, updates or restocks a product; the record holds the resulting id.
TStoreResult<int> SaveProduct(TSalonSpaDB& store, const TProductInput& input);

}  // namespace tavora
