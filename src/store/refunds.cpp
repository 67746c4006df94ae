#include "store/refunds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "common/clock.h"
#include "common/json_read.h"
#include "common/money.h"
#include "common/text.h"
#include "store/numbering.h"
#include "store/sales.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

using Result = TStoreResult<TCreditNoteRecord>;
// A check's refusal message, or nullopt when the step passed.
using Refusal = std::optional<std::string>;

constexpr double kQtySlack = 0.0001;

// A line of the sale as its receipt lists it, with what earlier credit notes took of it.
struct TLineState {
  TSaleLineItem item;
  double refunded_qty = 0;
  double refunded_kes = 0;
  // Commission already reversed (below 0): one per share of a team line, else one for the
  // sale's stylist.
  std::vector<double> reversed;

  bool IsProduct() const { return item.kind == "product"; }
  double Left() const { return std::max(item.qty - refunded_qty, 0.0); }
};

// The refund of one line in this credit note.
struct TPart {
  size_t line = 0;
  double qty = 0;
};

// The receipt's lines: the stored items, or, for an item-less sale of the first release, its
// single service and retail fields as its receipt shows them.
TSaleLineItem SummaryLine(std::string kind, int ref_id, std::string name, double qty,
                          double total) {
  TSaleLineItem line;
  line.kind = std::move(kind);
  line.ref_id = ref_id;
  line.name = std::move(name);
  line.qty = qty;
  line.unit_price_kes = RoundMoney(total / qty);
  line.line_total_kes = total;
  return line;
}

std::vector<TSaleLineItem> ReceiptLines(const TSalonSaleRecord& sale) {
  if (!sale.items.empty()) return sale.items;
  std::vector<TSaleLineItem> lines;
  if (sale.service_amount_kes > 0.009)
    lines.push_back(
        SummaryLine("service", sale.service_id, sale.service_name, 1, sale.service_amount_kes));
  if (sale.product_amount_kes > 0.009)
    lines.push_back(SummaryLine("product", sale.product_id, sale.product_name,
                                sale.product_qty > 0 ? sale.product_qty : 1,
                                sale.product_amount_kes));
  return lines;
}

std::vector<TCreditLine> ParseCreditLines(const std::string& text) {
  std::vector<TCreditLine> lines;
  const Json parsed = ParseJsonOrDiscarded(text);
  if (!parsed.is_array()) return lines;
  for (const Json& element : parsed) {
    if (!element.is_object()) continue;
    TCreditLine line;
    line.index = static_cast<int>(JsonIntegerOr(element, "index", -1));
    line.kind = JsonTextOr(element, "kind", "service");
    line.name = JsonTextOr(element, "name", "");
    line.qty = JsonNumberOr(element, "qty", 0);
    line.amount_kes = JsonNumberOr(element, "amountKES", 0);
    if (auto list = element.find("reversals"); list != element.end() && list->is_array())
      for (const Json& reversal : *list)
        if (reversal.is_object())
          line.reversals.push_back({static_cast<int>(JsonIntegerOr(reversal, "stylistId", 0)),
                                    JsonNumberOr(reversal, "amountKES", 0)});
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string CreditLinesJson(const std::vector<TCreditLine>& lines) {
  Json list = Json::array();
  for (const TCreditLine& line : lines) {
    Json object = {{"index", line.index},
                   {"kind", line.kind},
                   {"name", line.name},
                   {"qty", line.qty},
                   {"amountKES", line.amount_kes}};
    if (!line.reversals.empty()) {
      Json reversals = Json::array();
      for (const TCreditReversal& reversal : line.reversals)
        reversals.push_back(
            {{"stylistId", reversal.stylist_id}, {"amountKES", reversal.amount_kes}});
      object["reversals"] = std::move(reversals);
    }
    list.push_back(std::move(object));
  }
  return CompactJson(list);
}

// The sale whose receipt number is no (any case); nullopt when none has it.
std::optional<TSalonSaleRecord> FindSaleByReceipt(TSalonSpaDB& store, const std::string& no) {
  SQLite::Statement q(store.Connection(),
                      "SELECT id FROM sales WHERE UPPER(receipt_no) = :rn LIMIT 1;");
  q.bind(":rn", UpperAscii(no));
  if (!q.executeStep()) return std::nullopt;
  return LoadSale(store, std::to_string(q.getColumn(0).getInt64()));
}

bool IsCreditNoteNo(TSalonSpaDB& store, const std::string& no) {
  SQLite::Statement q(store.Connection(),
                      "SELECT 1 FROM credit_notes WHERE UPPER(credit_note_no) = :no LIMIT 1;");
  q.bind(":no", UpperAscii(no));
  return q.executeStep();
}

// The sale's lines with what its earlier credit notes refunded and reversed of each.
std::vector<TLineState> LinesWithEarlierCredits(TSalonSpaDB& store, const TSalonSaleRecord& sale) {
  std::vector<TLineState> lines;
  for (TSaleLineItem& item : ReceiptLines(sale)) {
    TLineState line{.item = std::move(item)};
    line.reversed.assign(std::max<size_t>(line.item.shares.size(), 1), 0.0);
    lines.push_back(std::move(line));
  }
  SQLite::Statement q(store.Connection(),
                      "SELECT lines_json FROM credit_notes WHERE sale_id = :id ORDER BY id;");
  q.bind(":id", sale.id);
  while (q.executeStep()) {
    for (const TCreditLine& credit : ParseCreditLines(q.getColumn(0).getString())) {
      if (credit.index < 0 || static_cast<size_t>(credit.index) >= lines.size()) continue;
      TLineState& line = lines[static_cast<size_t>(credit.index)];
      line.refunded_qty += credit.qty;
      line.refunded_kes = RoundMoney(line.refunded_kes + credit.amount_kes);
      for (size_t k = 0; k < credit.reversals.size() && k < line.reversed.size(); ++k)
        line.reversed[k] = RoundMoney(line.reversed[k] + credit.reversals[k].amount_kes);
    }
  }
  return lines;
}

bool NothingLeft(const std::vector<TLineState>& lines) {
  return std::none_of(lines.begin(), lines.end(),
                      [](const TLineState& line) { return line.Left() > kQtySlack; });
}

// The parts this refund takes, one per line in receipt order, after the line checks.
Refusal ChooseParts(const TRefundRequest& request, const std::vector<TLineState>& lines,
                    std::vector<TPart>& parts) {
  std::vector<double> asked(lines.size(), 0);
  if (request.whole_sale) {
    for (size_t i = 0; i < lines.size(); ++i) asked[i] = lines[i].Left();
  } else {
    if (request.picks.empty()) return "Choose at least one line to refund.";
    for (const TRefundPick& pick : request.picks) {
      if (pick.index < 0 || static_cast<unsigned long long>(pick.index) >= lines.size())
        return "Line " + pick.index_text + " is not on this receipt.";
      if (!pick.quantity_ok) return "The quantity to refund must be a whole number from 1 up.";
      const size_t i = static_cast<size_t>(pick.index);
      const double left = lines[i].Left();
      const double q = pick.whole_line ? left - asked[i] : pick.quantity;
      if (q <= kQtySlack || asked[i] + q > left + kQtySlack)
        return "Only " + FormatQty(left) + " of line " + std::to_string(i) + " is left to refund.";
      asked[i] += q;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i)
    if (asked[i] > kQtySlack) parts.push_back({i, asked[i]});
  return std::nullopt;
}

Refusal CheckReasonAndMethod(const TRefundRequest& request, std::string& method,
                             std::string& mpesa_ref) {
  if (!IsReasonLength(request.reason))
    return "Please give a reason for the refund (1-200 characters).";
  method = LowerAscii(Trim(request.method));
  if (method == "m-pesa") method = "mpesa";
  if (method != "cash" && method != "mpesa" && method != "card")
    return "Choose cash, M-Pesa or card for the refund.";
  if (method == "mpesa") {
    mpesa_ref = CleanCode(request.mpesa_code, false);
    if (mpesa_ref.size() < kMinMpesaCodeLength) return "Enter the M-Pesa code of the refund.";
  }
  return std::nullopt;
}

// Whether the stylist has a row: a reversal is a ledger entry, which names a stylist row.
bool StylistExists(SQLite::Statement& exists, int stylist_id) {
  if (stylist_id < 1) return false;
  exists.reset();
  exists.bind(":id", stylist_id);
  return exists.executeStep();
}

// Builds the credit lines of the parts: amounts and commission reversals to the cent, the last
// units of a line taking exactly what is left of it.
std::vector<TCreditLine> CreditLines(TSalonSpaDB& store, const TSalonSaleRecord& sale,
                                     const std::vector<TLineState>& lines,
                                     const std::vector<TPart>& parts) {
  SQLite::Statement exists(store.Connection(), "SELECT 1 FROM stylists WHERE id = :id;");
  std::map<int, bool> known;
  auto counts = [&](int stylist_id) {
    auto found = known.find(stylist_id);
    if (found == known.end())
      found = known.emplace(stylist_id, StylistExists(exists, stylist_id)).first;
    return found->second;
  };
  const bool house_sale = sale.stylist_id < 1 || !counts(sale.stylist_id);

  std::vector<TCreditLine> credit;
  for (const TPart& part : parts) {
    const TLineState& line = lines[part.line];
    const TSaleLineItem& item = line.item;
    const bool last = part.qty >= line.Left() - kQtySlack;
    const double charged = item.ChargedKES();
    TCreditLine out;
    out.index = static_cast<int>(part.line);
    out.kind = line.IsProduct() ? "product" : "service";
    out.name = item.name;
    out.qty = part.qty;
    out.amount_kes =
        last ? RoundMoney(charged - line.refunded_kes) : RoundMoney(charged * part.qty / item.qty);
    if (!line.IsProduct() && item.shares.empty() && !house_sale) {
      const double whole = RoundMoney(sale.commission_pct / 100.0 * charged);
      const double reversal = last ? RoundMoney(-whole - line.reversed[0])
                                   : -RoundMoney(sale.commission_pct / 100.0 * out.amount_kes);
      out.reversals.push_back({sale.stylist_id, reversal});
    } else if (!line.IsProduct()) {
      for (size_t k = 0; k < item.shares.size(); ++k) {
        const TLineShare& share = item.shares[k];
        double reversal = 0;
        if (counts(share.stylist_id))
          reversal = last ? RoundMoney(-share.commission_kes - line.reversed[k])
                          : -RoundMoney(share.commission_kes * part.qty / item.qty);
        out.reversals.push_back({share.stylist_id, reversal});
      }
    }
    credit.push_back(std::move(out));
  }
  return credit;
}

// When this refund empties the sale, the sale's stylist's reversals of the sale's own lines
// (those without shares) add up to the sale's commission: the sale rounded its commission once,
// the lines each, and a voided sale must leave none behind. Only a rounding difference (at most
// a cent per line) is moved, onto this refund's last such line; a larger one means the sale's
// commission was not the rate times the lines, and the lines' reversals stand.
void CloseSaleCommission(const TSalonSaleRecord& sale, const std::vector<TLineState>& lines,
                         std::vector<TCreditLine>& credit) {
  double reversed = 0;
  size_t own_lines = 0;
  for (const TLineState& line : lines) {
    if (line.IsProduct() || !line.item.shares.empty()) continue;
    ++own_lines;
    reversed += line.reversed[0];
  }
  TCreditReversal* last_own = nullptr;
  for (TCreditLine& out : credit) {
    const TLineState& line = lines[static_cast<size_t>(out.index)];
    if (line.IsProduct() || !line.item.shares.empty() || out.reversals.empty()) continue;
    reversed += out.reversals[0].amount_kes;
    last_own = &out.reversals[0];
  }
  if (!last_own) return;
  const double difference = RoundMoney(-sale.commission_kes - reversed);
  if (std::abs(difference) <= 0.01 * static_cast<double>(own_lines) + 1e-9)
    last_own->amount_kes = RoundMoney(last_own->amount_kes + difference);
}

// Every stylist's reversal of this credit note, in the order they first appear.
std::vector<std::pair<int, double>> ReversalsByStylist(const std::vector<TCreditLine>& credit) {
  std::vector<std::pair<int, double>> totals;
  for (const TCreditLine& line : credit) {
    for (const TCreditReversal& reversal : line.reversals) {
      if (reversal.stylist_id < 1 || std::abs(reversal.amount_kes) < 0.005) continue;
      auto found = std::find_if(totals.begin(), totals.end(), [&](const auto& total) {
        return total.first == reversal.stylist_id;
      });
      if (found == totals.end())
        totals.emplace_back(reversal.stylist_id, reversal.amount_kes);
      else
        found->second = RoundMoney(found->second + reversal.amount_kes);
    }
  }
  return totals;
}

void WriteReversals(TSalonSpaDB& store, const TCreditNoteRecord& note,
                    const std::vector<std::pair<int, double>>& reversals) {
  if (reversals.empty()) return;
  SQLite::Statement insert(store.Connection(), InsertSql(kStylistLedgerTable));
  for (const auto& [stylist_id, amount] : reversals) {
    TStylistLedgerEntry entry;
    entry.stylist_id = stylist_id;
    entry.entry_date = note.refund_date;
    entry.kind = "reversal";
    entry.amount_kes = amount;
    entry.sale_id = note.sale_id;
    entry.document_no = note.credit_note_no;
    entry.created_at = note.created_at;
    insert.reset();
    BindRecord(insert, kStylistLedgerTable, entry);
    insert.exec();
  }
}

void PutBackOnShelf(TSalonSpaDB& store, const std::vector<TLineState>& lines,
                    const std::vector<TCreditLine>& credit) {
  SQLite::Statement update(store.Connection(),
                           "UPDATE products SET stock_qty = stock_qty + :q, sold_qty = sold_qty "
                           "- :q WHERE id = :id;");
  for (const TCreditLine& line : credit) {
    const TSaleLineItem& item = lines[static_cast<size_t>(line.index)].item;
    if (item.kind != "product" || item.ref_id < 1) continue;
    update.reset();
    update.bind(":q", line.qty);
    update.bind(":id", item.ref_id);
    update.exec();
  }
}

}  // namespace

TStoreResult<TCreditNoteRecord> RecordRefund(TSalonSpaDB& store, const TRefundRequest& request) {
  // What is left of the sale is read inside the write transaction, so two refunds of the same
  // lines on two connections cannot both pass.
  TWriteTransaction tx(store);

  // The checks, in order; each refuses with nothing written.
  //  1. The receipt: a number no sale has is "Receipt <no> was not found.", unless it is a
  //     credit note's ("A credit note cannot be refunded.").
  //  2. Something must be left of the sale ("Nothing is left to refund on this receipt."),
  //     before the lines are looked at: a receipt refunded in full says so whatever was chosen.
  //  3. The lines, one after another as sent: the index ("Line <i> is not on this receipt."),
  //     then the quantity's form ("The quantity to refund must be a whole number from 1 up."),
  //     then what is left of the line, counting the units of the same line chosen earlier in
  //     the request ("Only <n> of line <i> is left to refund."). Lines sent that hold no line
  //     at all (an empty list) are "Choose at least one line to refund.".
  //  4. The form around it: the reason, then the method, then for M-Pesa its code.
  // The receipt and its lines decide what a refund is at all, so they come first; the reason
  // and the way the money leaves are asked last, as the cashier fills them in last. (The route
  // has already refused a receipt number or M-Pesa code longer than a kept text may be.)
  const std::string receipt_no = Trim(request.receipt_no);
  std::optional<TSalonSaleRecord> sale = FindSaleByReceipt(store, receipt_no);
  if (!sale) {
    if (!receipt_no.empty() && IsCreditNoteNo(store, receipt_no))
      return Result::Refused("A credit note cannot be refunded.");
    return Result::Refused("Receipt " + receipt_no + " was not found.");
  }
  const std::vector<TLineState> lines = LinesWithEarlierCredits(store, *sale);
  if (NothingLeft(lines)) return Result::Refused("Nothing is left to refund on this receipt.");
  std::vector<TPart> parts;
  if (Refusal refusal = ChooseParts(request, lines, parts)) return Result::Refused(*refusal);
  std::string method, mpesa_ref;
  if (Refusal refusal = CheckReasonAndMethod(request, method, mpesa_ref))
    return Result::Refused(*refusal);

  std::vector<TCreditLine> credit = CreditLines(store, *sale, lines, parts);
  std::vector<TLineState> after = lines;
  for (const TCreditLine& line : credit)
    after[static_cast<size_t>(line.index)].refunded_qty += line.qty;
  if (NothingLeft(after)) CloseSaleCommission(*sale, lines, credit);
  const std::vector<std::pair<int, double>> reversals = ReversalsByStylist(credit);

  TCreditNoteRecord note;
  note.credit_note_no = NextDocumentNo(store, "CRN", "credit_notes", "credit_note_no");
  note.refund_date = TodayDate();
  note.sale_id = sale->id;
  note.receipt_no = sale->receipt_no;
  note.client_name = sale->client_name;
  note.stylist_id = sale->stylist_id;
  note.stylist_name = sale->stylist_name;
  note.method = method;
  note.mpesa_ref = mpesa_ref;
  double amount = 0, services = 0, products = 0, reversed = 0;
  for (const TCreditLine& line : credit) {
    amount += line.amount_kes;
    (line.kind == "product" ? products : services) += line.amount_kes;
  }
  for (const auto& [stylist_id, reversal] : reversals) reversed += reversal;
  note.amount_kes = RoundMoney(amount);
  note.service_amount_kes = RoundMoney(services);
  note.product_amount_kes = RoundMoney(products);
  note.commission_reversed_kes = RoundMoney(-reversed);
  note.restock = request.restock;
  note.reason = Trim(request.reason);
  note.lines_json = CreditLinesJson(credit);
  note.author = Trim(request.author);
  note.created_at = NowTimestamp();
  const long long note_id = InsertRecord(store.Connection(), kCreditNoteTable, note);
  WriteReversals(store, note, reversals);
  if (request.restock) PutBackOnShelf(store, lines, credit);
  tx.Commit();

  std::optional<TCreditNoteRecord> stored = LoadCreditNote(store, std::to_string(note_id));
  if (!stored) throw std::runtime_error("The recorded credit note could not be read back.");
  return Result::Done(std::move(*stored));
}

std::optional<TCreditNoteRecord> LoadCreditNote(TSalonSpaDB& store, const std::string& key) {
  const std::string trimmed = Trim(key);
  if (trimmed.empty()) return std::nullopt;
  const long long id = ParseIntOr(trimmed, 0);
  const bool by_id = id >= 1;
  SQLite::Statement q(
      store.Connection(),
      SelectSql(kCreditNoteTable,
                by_id ? "WHERE id = :id LIMIT 1;" : "WHERE UPPER(credit_note_no) = :no LIMIT 1;"));
  if (by_id)
    q.bind(":id", static_cast<int64_t>(id));
  else
    q.bind(":no", UpperAscii(trimmed));
  if (!q.executeStep()) return std::nullopt;
  TCreditNoteRecord note = ReadRecord(q, kCreditNoteTable);
  note.lines = ParseCreditLines(note.lines_json);
  return note;
}

std::string RefundMethodName(const std::string& method) {
  if (method == "cash") return "Cash";
  if (method == "mpesa") return "M-Pesa";
  if (method == "card") return "Card";
  return method;
}

}  // namespace tavora
