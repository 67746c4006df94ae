#include "store/sales.h"

#include "common/json_read.h"
#include "common/text.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

TSalonSaleRecord ReadSaleRow(SQLite::Statement& q) {
  TSalonSaleRecord s;
  s.id = q.getColumn("id").getInt();
  s.receipt_no = q.getColumn("receipt_no").getString();
  s.sale_date = q.getColumn("sale_date").getString();
  s.client_name = q.getColumn("client_name").getString();
  s.client_phone = q.getColumn("client_phone").getString();
  s.stylist_id = q.getColumn("stylist_id").getInt();
  s.stylist_name = q.getColumn("stylist_name").getString();
  s.booking_id = q.getColumn("booking_id").getInt();
  s.service_id = q.getColumn("service_id").getInt();
  s.service_name = q.getColumn("service_name").getString();
  s.service_category = q.getColumn("service_category").getString();
  s.service_amount_kes = q.getColumn("service_amount_kes").getDouble();
  s.product_id = q.getColumn("product_id").getInt();
  s.product_name = q.getColumn("product_name").getString();
  s.product_qty = q.getColumn("product_qty").getDouble();
  s.product_amount_kes = q.getColumn("product_amount_kes").getDouble();
  s.items_json = q.getColumn("items_json").getString();
  s.total_amount_kes = q.getColumn("total_amount_kes").getDouble();
  s.commission_pct = q.getColumn("commission_pct").getDouble();
  s.commission_kes = q.getColumn("commission_kes").getDouble();
  s.payment_method = q.getColumn("payment_method").getString();
  s.mpesa_amount_kes = q.getColumn("mpesa_amount_kes").getDouble();
  s.cash_amount_kes = q.getColumn("cash_amount_kes").getDouble();
  s.card_amount_kes = q.getColumn("card_amount_kes").getDouble();
  s.mpesa_ref = q.getColumn("mpesa_ref").getString();
  s.change_given_kes = q.getColumn("change_given_kes").getDouble();
  s.notes = q.getColumn("notes").getString();
  s.created_at = q.getColumn("created_at").getString();
  return s;
}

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
                      by_id ? "SELECT * FROM sales WHERE id = :id LIMIT 1;"
                            : "SELECT * FROM sales WHERE UPPER(receipt_no) = :rn LIMIT 1;");
  if (by_id)
    q.bind(":id", static_cast<int64_t>(id));
  else
    q.bind(":rn", UpperAscii(trimmed));
  if (!q.executeStep()) return std::nullopt;
  TSalonSaleRecord sale = ReadSaleRow(q);
  ParseSaleItems(sale);
  return sale;
}

void ParseSaleItems(TSalonSaleRecord& sale) {
  sale.items.clear();
  const std::string text = Trim(sale.items_json);
  if (text.empty()) return;
  // A damaged column must not make the sale unreadable: it simply shows no lines.
  const Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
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
