/*
 * Reads stored sales back from the records database and converts their line items between the
 * items_json text and TSaleLineItem values. LoadSale finds one sale by id or receipt number,
 * parses its items and attaches the credit notes recorded against it. LoadNewestSales and the two
 * visitors leave items unparsed, so a caller that needs the lines calls ParseSaleItems itself.
 * SaleItemsJson always writes eight base members per line and AddLineExtras adds the optional
 * ones, which ItemFromJson reads back with defaults when absent.
 */
#include "store/sales.h"

#include "common/json_read.h"
#include "common/money.h"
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
  item.catalogue_unit_price_kes = JsonNumberOr(element, "catalogueUnitPriceKES", 0);
  item.reason = JsonTextOr(element, "reason", "");
  item.discount_kes = JsonNumberOr(element, "discountKES", 0);
  // Shares that are not objects are skipped, unlike top-level elements, which become empty items,
  // so an item can end up with fewer shares than the stored array has entries.
  if (auto shares = element.find("stylists"); shares != element.end() && shares->is_array())
    for (const Json& share : *shares)
      if (share.is_object())
        item.shares.push_back({static_cast<int>(JsonIntegerOr(share, "stylistId", 0)),
                               static_cast<int>(JsonIntegerOr(share, "sharePct", 0)),
                               JsonNumberOr(share, "commissionKES", 0)});
  return item;
}

// The members a line has beyond the first eight are written only when set, so a plain line
// reads as the earlier releases wrote it.
void AddLineExtras(const TSaleLineItem& item, Json& line) {
  // Only positive amounts are written, and a missing member reads back as 0, so an unset catalogue
  // price or discount comes back unchanged.
  if (item.catalogue_unit_price_kes > 0) line["catalogueUnitPriceKES"] = item.catalogue_unit_price_kes;
  if (!item.reason.empty()) line["reason"] = item.reason;
  if (item.discount_kes > 0) line["discountKES"] = item.discount_kes;
  if (item.shares.empty()) return;
  Json shares = Json::array();
  for (const TLineShare& share : item.shares)
    shares.push_back({{"stylistId", share.stylist_id},
                      {"sharePct", share.share_pct},
                      {"commissionKES", share.commission_kes}});
  line["stylists"] = std::move(shares);
}

// The sale's credit notes in the order they were recorded (by id); an empty vector when there are
// none.
std::vector<TRefundMark> LoadRefundMarks(TSalonSpaDB& store, int sale_id) {
  SQLite::Statement q(store.Connection(), "SELECT credit_note_no, amount_kes FROM credit_notes "
                                          "WHERE sale_id = :id ORDER BY id;");
  q.bind(":id", sale_id);
  std::vector<TRefundMark> marks;
  while (q.executeStep()) marks.push_back({q.getColumn(0).getString(), q.getColumn(1).getDouble()});
  return marks;
}

}  // namespace

// The line total less its discount, rounded by RoundMoney: a total of 1500 with a discount of
// 200.5 gives 1299.5.
double TSaleLineItem::ChargedKES() const {
  return RoundMoney(line_total_kes - discount_kes);
}

std::optional<TSalonSaleRecord> LoadSale(TSalonSpaDB& store, const std::string& key) {
  const std::string trimmed = Trim(key);
  if (trimmed.empty()) return std::nullopt;
  // A key that does not parse gives 0, and any value below 1 goes to the receipt-number lookup, so
  // "0" or "-3" is searched as a receipt number.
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
  // The credit notes are looked up by the id read from the row, so a sale found by receipt number
  // gets them too.
  sale.refunds = LoadRefundMarks(store, sale.id);
  return sale;
}

std::vector<TSalonSaleRecord> LoadNewestSales(TSalonSpaDB& store, int limit) {
  // The limit goes into the SQL text; in SQLite a negative LIMIT sets no upper bound.
  return LoadRecords(store.Connection(), kSaleTable,
                     "ORDER BY id DESC LIMIT " + std::to_string(limit) + ";");
}

namespace {

void VisitRows(SQLite::Statement& q, const TSaleVisitor& visit) {
  // One record is filled again for each row, so a visitor that wants to keep a sale past its call
  // must copy it.
  TSalonSaleRecord sale;
  while (q.executeStep()) {
    ReadRow(q, kSaleTable, sale);
    visit(sale);
  }
}

}  // namespace

void VisitSalesNewestFirst(TSalonSpaDB& store, const TSaleVisitor& visit) {
  SQLite::Statement q(store.Connection(), SelectSql(kSaleTable, "ORDER BY id DESC;"));
  VisitRows(q, visit);
}

void VisitSalesInPeriod(TSalonSpaDB& store, const TDatePeriod& period, const TSaleVisitor& visit) {
  // In the order of the indexes that start with the day, read backwards: no sort.
  SQLite::Statement q(store.Connection(),
                      SelectSql(kSaleTable, "WHERE sale_date BETWEEN :from AND :to ORDER BY "
                                            "sale_date DESC, id DESC;"));
  // BETWEEN includes both ends, so a period whose from and to are the same day gives that day's
  // sales.
  q.bind(":from", period.from);
  q.bind(":to", period.to);
  VisitRows(q, visit);
}

void ParseSaleItems(TSalonSaleRecord& sale) {
  // Cleared first, so parsing the same sale twice does not double its lines.
  sale.items.clear();
  const std::string text = Trim(sale.items_json);
  if (text.empty()) return;
  // A damaged column must not make the sale unreadable: it simply shows no lines.
  const Json parsed = ParseJsonOrDiscarded(text);
  // Valid JSON that is an object, number or text also gives no lines.
  if (!parsed.is_array()) return;
  for (const Json& element : parsed) sale.items.push_back(ItemFromJson(element));
}

std::string SaleItemsJson(const std::vector<TSaleLineItem>& items) {
  Json list = Json::array();
  for (const TSaleLineItem& item : items) {
    // The base members are written even when zero or empty; only the extras are left out when
    // unset.
    Json line = {{"kind", item.kind},
                 {"refId", item.ref_id},
                 {"code", item.code},
                 {"name", item.name},
                 {"category", item.category},
                 {"qty", item.qty},
                 {"unitPriceKES", item.unit_price_kes},
                 {"lineTotalKES", item.line_total_kes}};
    AddLineExtras(item, line);
    list.push_back(std::move(line));
  }
  return CompactJson(list);
}

}  // namespace tavora
