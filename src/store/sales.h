// Reading stored sales back, and the line-item JSON kept in sales.items_json.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/date_period.h"
#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// The sale for a key: a text made only of digits is a sale id; anything else is a receipt
// number compared without regard to case. nullopt for an empty key or no such sale.
std::optional<TSalonSaleRecord> LoadSale(TSalonSpaDB& store, const std::string& key);

// The newest sales (highest ids first), at most limit of them; items are not parsed.
std::vector<TSalonSaleRecord> LoadNewestSales(TSalonSpaDB& store, int limit);

// Calls visit with every sale, newest first, one at a time (years of sales never sit in
// memory together); items are not parsed. The record passed is reused between calls.
using TSaleVisitor = std::function<void(const TSalonSaleRecord&)>;
void VisitSalesNewestFirst(TSalonSpaDB& store, const TSaleVisitor& visit);

// The same for the sales of the period's days only: latest day first, newest first within a day.
void VisitSalesInPeriod(TSalonSpaDB& store, const TDatePeriod& period, const TSaleVisitor& visit);

// Fills sale.items from sale.items_json. Text that is empty, not JSON or not an array gives no
// items; an element that is not an object gives an empty item; a member missing or of another
// JSON type takes its default (kind "service", qty 1, other numbers 0, texts empty).
void ParseSaleItems(TSalonSaleRecord& sale);

// The items_json text: one object per item with the members kind, refId, code, name,
// category, qty, unitPriceKES, lineTotalKES in that order.
std::string SaleItemsJson(const std::vector<TSaleLineItem>& items);

}  // namespace tavora
