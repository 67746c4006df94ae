#include "store/sales.h"

#include "common/json_read.h"
#include "common/text.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

TSaleLineItem ItemFromJson(const Json& element) {
  TSaleLineItem item;
  if (!element.is_object()) return item;
  item.kind = JsonTextOr(element, "kind", "service");
  item.ref_id = static_cast<int>(JsonIntegerOr(element, "refId", 0));
  item.code = JsonTextOr(element, "code", "");
  item.name = JsonTextOr(element, "name", "");
  item.category = JsonTextOr(element, "category", "");
  item.qty = JsonNumberOr(element, "qty", 1);
  item.unit_price_kes = JsonNumberOr(element, "unitPriceKES", 0);
  item.line_total_kes = JsonNumberOr(element, "lineTotalKES", 0);
  return item;
}

}  // namespace

std::optional<TSalonSaleRecord> LoadSale(TSalonSpaDB& store, const std::string& key) {
  const std::string trimmed = Trim(key);
  if (trimmed.empty()) return std::nullopt;
  const long long id = ParseIntOr(trimmed, 0);
  const bool by_id = id >= 1;
  SQLite::Statement q(store.Connection(),
                      SelectSql(kSaleTable, by_id ? "WHERE id = :id LIMIT 1;"
                                                  : "WHERE UPPER(receipt_no) = :rn LIMIT 1;"));
  if (by_id)
    q.bind(":id", static_cast<int64_t>(id));
  else
    q.bind(":rn", UpperAscii(trimmed));
  if (!q.executeStep()) return std::nullopt;
  TSalonSaleRecord sale = ReadRecord(q, kSaleTable);
  ParseSaleItems(sale);
  return sale;
}

std::vector<TSalonSaleRecord> LoadNewestSales(TSalonSpaDB& store, int limit) {
  return LoadRecords(store.Connection(), kSaleTable,
                     "ORDER BY id DESC LIMIT " + std::to_string(limit) + ";");
}

void VisitSalesNewestFirst(TSalonSpaDB& store, const TSaleVisitor& visit) {
  SQLite::Statement q(store.Connection(), SelectSql(kSaleTable, "ORDER BY id DESC;"));
  TSalonSaleRecord sale;
  while (q.executeStep()) {
    ReadRow(q, kSaleTable, sale);
    visit(sale);
  }
}

void ParseSaleItems(TSalonSaleRecord& sale) {
  sale.items.clear();
  const std::string text = Trim(sale.items_json);
  if (text.empty()) return;
  // A damaged column must not make the sale unreadable: it simply shows no lines.
  const Json parsed = ParseJsonOrDiscarded(text);
  if (!parsed.is_array()) return;
  for (const Json& element : parsed) sale.items.push_back(ItemFromJson(element));
}

std::string SaleItemsJson(const std::vector<TSaleLineItem>& items) {
  Json list = Json::array();
  for (const TSaleLineItem& item : items) {
    list.push_back({{"kind", item.kind},
                    {"refId", item.ref_id},
                    {"code", item.code},
                    {"name", item.name},
                    {"category", item.category},
                    {"qty", item.qty},
                    {"unitPriceKES", item.unit_price_kes},
                    {"lineTotalKES", item.line_total_kes}});
  }
  return CompactJson(list);
}

}  // namespace tavora
