/*
 * Builds the thermal roll receipt as a list of lines and joins them at the end with
 * JoinThermalLines. Each line comes from CenterLine, LabelValueLine, AddWrappedLines or Rule,
 * which keeps every line within kThermalColumns characters. ThermalReceiptText fixes the order of
 * the sections: shop header, receipt details, items, discount and total, payments, refund marks,
 * then the M-Pesa info and footer. Widths are counted with the character helpers of text_columns,
 * so a multi-byte letter takes one column. No function keeps state; each works only on its
 * arguments.
 */
#include "documents/thermal.h"

#include <algorithm>

#include "common/money.h"
#include "common/text.h"
#include "documents/receipts.h"
#include "documents/text_columns.h"

namespace tavora::documents {
namespace {

constexpr size_t kValueColumns = 22;
constexpr size_t kWrapSearchStop = 13;  // a wrap never leaves a first piece shorter than this

// Amounts of 0.009 or less are not printed.
bool Shown(double amount) {
  return amount > 0.009;
}

std::string Rule(char c) {
  return std::string(kThermalColumns, c);
}

std::string ItemLabel(double qty, const std::string& name, const std::string& suffix) {
  return FormatQty(qty) + "x " + name + suffix;
}

void AddItemLines(std::vector<std::string>& lines, const TSalonSaleRecord& sale) {
  for (const TSaleLineItem& item : sale.items) {
    // Any kind other than "product" is tagged as a service.
    const char* tag = item.kind == "product" ? " [RTL]" : " [SRV]";
    lines.push_back(
        LabelValueLine(ItemLabel(item.qty, item.name, tag), PlainMoney(item.line_total_kes)));
  }
  // A sale with item rows is printed from those rows alone; the single service and retail fields
  // are used only when the items list is empty.
  if (!sale.items.empty()) return;
  if (Shown(sale.service_amount_kes))
    lines.push_back(LabelValueLine("1x " + sale.service_name, PlainMoney(sale.service_amount_kes)));
  if (Shown(sale.product_amount_kes))
    lines.push_back(LabelValueLine(ItemLabel(sale.product_qty, sale.product_name, ""),
                                   PlainMoney(sale.product_amount_kes)));
}

void AddPaymentLines(std::vector<std::string>& lines, const TSalonSaleRecord& sale) {
  lines.push_back(LabelValueLine("Payment Mode:", sale.payment_method));
  if (Shown(sale.mpesa_amount_kes)) {
    lines.push_back(LabelValueLine("M-Pesa Paid:", FormatKES(sale.mpesa_amount_kes)));
    lines.push_back(LabelValueLine("M-Pesa Ref:", sale.mpesa_ref));
  }
  if (Shown(sale.cash_amount_kes))
    lines.push_back(LabelValueLine("Cash Tendered:", FormatKES(sale.cash_amount_kes)));
  if (Shown(sale.card_amount_kes))
    lines.push_back(LabelValueLine("Card Paid:", FormatKES(sale.card_amount_kes)));
  if (Shown(sale.change_given_kes))
    lines.push_back(LabelValueLine("CHANGE GIVEN:", FormatKES(sale.change_given_kes)));
}

}  // namespace

std::string CenterLine(const std::string& text) {
  std::string t = Trim(text);
  size_t length = CharCount(t);
  // Example: a 10-character title gets (42 - 10) / 2 = 16 spaces in front; an odd remainder drops
  // the extra space, and the right side is not padded.
  if (length < kThermalColumns) return std::string((kThermalColumns - length) / 2, ' ') + t;
  return CharPrefix(t, kThermalColumns);
}

std::string LabelValueLine(const std::string& label, const std::string& value) {
  std::string v = CharPrefix(Trim(value), kValueColumns);
  size_t value_length = CharCount(v);
  // The label gets the columns the value leaves, minus one for the gap, but never fewer than 4; a
  // 22-character value leaves 42 - 1 - 22 = 19.
  size_t label_room = std::max<size_t>(kThermalColumns - 1 - value_length, 4);
  std::string l = CharPrefix(Trim(label), label_room);
  size_t used = CharCount(l) + value_length;
  // Example: "Client:" (7) and "Jane" (4) use 11 columns, so the gap is 31 spaces and the value
  // ends exactly at column 42.
  size_t gap = used < kThermalColumns ? kThermalColumns - used : 1;
  return CharPrefix(l + std::string(gap, ' ') + v, kThermalColumns);
}

void AddWrappedLines(std::vector<std::string>& lines, const std::string& text, bool centred) {
  auto add = [&](const std::string& piece) {
    lines.push_back(centred ? CenterLine(piece) : CharPrefix(piece, kThermalColumns));
  };
  std::string rest = Trim(text);
  if (rest.empty()) return;
  while (CharCount(rest) > kThermalColumns) {
    std::vector<std::string> chars = SplitChars(CharPrefix(rest, kThermalColumns));
    size_t cut = kThermalColumns;
    // Scans back from 42 to 13 for a space among the first 42 characters; pos counts the
    // characters before the cut, so the space stays with the first piece and is trimmed away.
    for (size_t pos = kThermalColumns; pos >= kWrapSearchStop; --pos) {
      if (chars[pos - 1] == " ") {
        cut = pos;
        break;
      }
    }
    // Both pieces are trimmed, so no line starts or ends with the break space; a hard cut at 42
    // falls inside a word.
    add(Trim(CharPrefix(rest, cut)));
    rest = Trim(CharSuffix(rest, cut));
  }
  add(rest);
}

std::string PlainMoney(double amount) {
  std::string kes = FormatKES(amount);
  // Drops the "KES " or "-KES " prefix that FormatKES puts in front and keeps the minus: "-KES
  // 1,200.00" becomes "-1,200.00".
  return StartsWith(kes, "-KES ") ? "-" + kes.substr(5) : kes.substr(4);
}

std::string ThermalReceiptText(const TSalonSaleRecord& sale, const TSalonSettings& settings) {
  std::vector<std::string> lines;
  AddWrappedLines(lines, UpperAscii(settings.salon_name), true);
  AddWrappedLines(lines, settings.address_line, true);
  AddWrappedLines(lines, settings.phone_email, true);
  AddWrappedLines(lines, settings.kra_pin, true);
  lines.push_back(Rule('='));
  lines.push_back(CenterLine("OFFICIAL SALON RECEIPT"));
  lines.push_back(Rule('-'));
  lines.push_back(LabelValueLine("Receipt No:", sale.receipt_no));
  // Only the first 16 characters of created_at are printed.
  lines.push_back(LabelValueLine("Date/Time:", CharPrefix(sale.created_at, 16)));
  lines.push_back(LabelValueLine("Client:", sale.client_name));
  // A blank staff label falls back to "Stylist", both here and in the colon-suffixed label.
  std::string staff = settings.staff_label.empty() ? "Stylist" : settings.staff_label;
  lines.push_back(LabelValueLine(staff + ":", sale.stylist_name));
  lines.push_back(Rule('-'));
  lines.push_back(LabelValueLine("QTY x SERVICE / ITEM", "KES"));
  lines.push_back(Rule('-'));
  AddItemLines(lines, sale);
  if (sale.discount_kes > 0.009)
    lines.push_back(LabelValueLine("Discount:", "-" + PlainMoney(sale.discount_kes)));
  lines.push_back(Rule('='));
  lines.push_back(LabelValueLine("TOTAL DUE:", FormatKES(sale.total_amount_kes)));
  if (sale.tips_kes > 0.009) lines.push_back(LabelValueLine("Tips:", FormatKES(sale.tips_kes)));
  lines.push_back(Rule('='));
  AddPaymentLines(lines, sale);
  if (!sale.refunds.empty()) {
    lines.push_back(Rule('-'));
    for (const TRefundMark& mark : sale.refunds)
      AddWrappedLines(lines, RefundLineText(mark), false);
  }
  lines.push_back(Rule('-'));
  AddWrappedLines(lines, settings.mpesa_info, true);
  AddWrappedLines(lines, settings.receipt_footer, true);
  return JoinThermalLines(lines);
}

std::string JoinThermalLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  // Every byte of value 32 or below at the end is cut (spaces, CR, LF and other control bytes), so
  // blank trailing lines leave no break behind.
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  text.resize(end);
  return text;
}

}  // namespace tavora::documents
