/*
 * Reads a refund body into a TRefundRequest and records it. Each picked line's index and quantity
 * is read leniently, as a JSON number or as a text holding exactly one number. The index is also
 * kept as the caller wrote it, so a refusal can echo it. RefundRoute checks text lengths, stamps
 * the caller's name as author and has the store record the refund. It answers with the credit
 * note's number, amount and both printed forms, built from the current settings.
 */
#include "api/routes_refunds.h"

#include <charconv>
#include <cmath>

#include "api/route_helpers.h"
#include "common/text.h"
#include "documents/credit_notes.h"
#include "store/settings.h"

namespace tavora {
namespace {

// Longest index text echoed in a refusal, in bytes (cut at a character boundary).
constexpr size_t kShownIndexBytes = 40;
// Indexes at or beyond this are no line of any receipt (and still exact as doubles).
constexpr double kIndexCeiling = 9007199254740992.0;  // 2^53

// A number as sent: a JSON number, or a text that is exactly one. nullopt otherwise.
std::optional<double> NumberSent(const Json& value) {
  // Text is trimmed and must parse to its very end. from_chars takes no leading '+' or spaces, so
  // " 5" passes only thanks to Trim, and "5x" fails.
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const std::string text = Trim(value.get<std::string>());
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

// Rejects NaN and infinities as well as fractions, so a text such as "inf", which from_chars
// accepts, is still no whole number.
bool IsWhole(double number) {
  return std::isfinite(number) && number == std::floor(number);
}

// Cuts at 40 bytes, then steps back over UTF-8 continuation bytes (10xxxxxx) so a character is
// never split. If byte 40 continues a character, the cut falls where that character starts,
// dropping it whole.
std::string CutForShow(std::string text) {
  if (text.size() <= kShownIndexBytes) return text;
  size_t end = kShownIndexBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "...";
}

// The index as the caller sent it, for "Line <i> is not on this receipt.".
std::string IndexText(const Json* value) {
  // A whole float such as 3.0 is shown as "3". Integers, fractions, huge floats and other values
  // are shown as compact JSON, and a string as its trimmed text.
  if (!value) return "?";
  if (value->is_string()) return CutForShow(Trim(value->get<std::string>()));
  if (value->is_number_float()) {
    const double number = value->get<double>();
    if (IsWhole(number) && std::fabs(number) < kIndexCeiling)
      return std::to_string(static_cast<long long>(number));
  }
  return CutForShow(CompactJson(*value));
}

// A JSON null counts as absent, so "lines": null and "quantity": null behave like leaving the
// member out.
const Json* Member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(name);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// index is set only for a whole number from 0 below 2^53, but the index text is kept in every
// case. "quantity" wins over "qty". Sending either one, even an invalid value, turns off
// whole-line refunding. Then quantity_ok is false and quantity 0, as for "1.5" or 0.
TRefundPick ReadPick(const Json& element) {
  TRefundPick pick;
  const Json* index = Member(element, "index");
  pick.index_text = IndexText(index);
  if (index)
    if (std::optional<double> number = NumberSent(*index))
      if (IsWhole(*number) && *number >= 0 && *number < kIndexCeiling)
        pick.index = static_cast<long long>(*number);
  const Json* quantity = Member(element, "quantity");
  if (!quantity) quantity = Member(element, "qty");
  if (!quantity) return pick;
  pick.whole_line = false;
  std::optional<double> number = NumberSent(*quantity);
  pick.quantity_ok = number && IsWhole(*number) && *number >= 1;
  pick.quantity = pick.quantity_ok ? *number : 0;
  return pick;
}

// Lengths are checked before the author is set and before anything is recorded. The printed forms
// use the settings read after the refund was recorded.
TApiReply RefundRoute(const TCaller& caller, TSalonRouteContext& context, const TRouteCall& call) {
  TRefundRequest request = ReadRefundRequest(call.body);
  if (auto overlong = OverlongText({{"Receipt number", request.receipt_no, kMaxShortText},
                                    {"M-Pesa code", request.mpesa_code, kMaxShortText}}))
    return RefusalReply(*overlong);
  request.author = caller.Name(call);

  const TStoreResult<TCreditNoteRecord> recorded = RecordRefund(context.store, request);
  if (!recorded.ok) return RefusalReply(recorded.error);
  const TCreditNoteRecord& note = recorded.record;
  const TSalonSettings settings = LoadSettings(context.store);
  Json answer = Json::object();
  answer["ok"] = true;
  answer["creditNoteNo"] = note.credit_note_no;
  answer["refundedKES"] = note.amount_kes;
  answer["receiptHTML"] = documents::CreditNoteHtml(note, settings);
  answer["thermal80mm"] = documents::ThermalCreditNoteText(note, settings);
  return SendJson(CompactJson(answer));
}

}  // namespace

// The presence of "lines" alone turns off whole-sale refunding. A "lines" that is not an array
// leaves picks empty rather than falling back to the whole sale. "restock" defaults to true.
TRefundRequest ReadRefundRequest(const Json& body) {
  TRefundRequest request;
  request.receipt_no = TextMemberOr(body, {"receiptNo"}, "");
  if (const Json* lines = Member(body, "lines")) {
    request.whole_sale = false;
    if (lines->is_array())
      for (const Json& element : *lines) request.picks.push_back(ReadPick(element));
  }
  request.reason = TextMemberOr(body, {"reason"}, "");
  request.method = TextMemberOr(body, {"method"}, "");
  request.mpesa_code = TextMemberOr(body, {"mpesaCode"}, "");
  request.restock = JsonBoolOr(body, "restock", true);
  return request;
}

// Refunds need Refund access. The caller travels with the row so RefundRoute can name the author.
void AddRefundRoutes(TRouteTable& table, TSalonStage& stage, const TCaller& caller) {
  table.push_back(CallerPostRoute(stage, "/api/refund", TAccessNeed::Refund,
                                  "Invalid refund details.", caller, RefundRoute));
}

}  // namespace tavora
