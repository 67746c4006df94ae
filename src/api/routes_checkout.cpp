/*
 * Turns checkout and commission-payout bodies into store requests and answers with the recorded
 * figures and the printable documents. For a sale, the caller's Discount permission is asked first
 * and becomes may_change_prices. The discount, tips, service lines, product lines and payment
 * split are then read, overlong text is refused, and RecordSale runs. Only after that are the
 * settings loaded for the receipt renderings. Lines come from a non-empty array when there is one,
 * otherwise from flat members, and a malformed quantity becomes NaN.
 */
#include "api/routes_checkout.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "api/route_helpers.h"
#include "common/json_read.h"
#include "common/text.h"
#include "documents/receipts.h"
#include "documents/thermal.h"
#include "documents/voucher.h"
#include "store/checkout.h"
#include "store/payouts.h"
#include "store/settings.h"

namespace tavora {
namespace {

// A non-empty array member, or nullptr.
const Json* NonEmptyArray(const Json& body, const char* name) {
  auto it = body.find(name);
  // An empty array counts as absent, so callers fall back to flat members or an empty list.
  if (it == body.end() || !it->is_array() || it->empty()) return nullptr;
  return &*it;
}

// A line's quantity as sent: a number, or a text that is exactly one. Absent or null keeps the
// fallback, and 0 keeps its meaning (the store's: one service, no product). Text that is not a
// number, a fraction or a value below zero reads as not a number, which the store refuses with
// the line's own message instead of selling one.
double QuantityMemberOr(const Json& body, const char* name, double fallback) {
  auto found = body.find(name);
  if (found == body.end() || found->is_null()) return fallback;
  // quantity starts as NaN, so a value that is neither a number nor a string, such as true or an
  // object, stays NaN.
  constexpr double kInvalid = std::numeric_limits<double>::quiet_NaN();
  double quantity = kInvalid;
  if (found->is_number()) {
    quantity = found->get<double>();
  } else if (found->is_string()) {
    const std::string text = Trim(found->get<std::string>());
    // from_chars reads the trimmed text: " 3 " gives 3, "3 units" stops early and fails the end
    // check, and an empty text fails with an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), quantity);
    if (error != std::errc() || end != text.data() + text.size()) return kInvalid;
  }
  // The test is written as !(quantity >= 0) so that NaN fails it too: 2 passes, 1.5 fails the
  // floor test and -1 fails the sign test.
  if (!(quantity >= 0) || quantity != std::floor(quantity)) return kInvalid;
  return quantity;
}

std::optional<std::string> OverlongSaleText(const TSaleRequest& request) {
  // Each line's custom name is checked before the sale-level fields, so an overlong line name is
  // the one reported.
  for (const TSaleServiceInput& line : request.services)
    if (auto overlong = OverlongText({{"Service name", line.custom_name, kMaxShortText}}))
      return overlong;
  return OverlongText({{"Client name", request.client_name, kMaxShortText},
                       {"Customer id", request.customer_id, kMaxShortText},
                       {"Client phone", request.client_phone, kMaxShortText},
                       {"Payment method", request.payment_method, kMaxShortText},
                       {"M-Pesa code", request.mpesa_code, kMaxShortText},
                       {"Note", request.notes, kMaxNoteText}});
}

// The bill discount: {"percent"} or {"amountKES"}, with its "reason".
TDiscountInput ReadDiscount(const Json& body) {
  TDiscountInput discount;
  auto found = body.find("discount");
  // A missing or non-object discount leaves TDiscountInput at its defaults.
  if (found == body.end() || !found->is_object()) return discount;
  // Both percent and amountKES are read, and RecordSale gets both even when both are nonzero.
  discount.percent = NumberMemberOr(*found, {"percent"}, 0);
  discount.amount = NumberMemberOr(*found, {"amountKES"}, 0);
  discount.reason = TextMemberOr(*found, {"reason"}, "");
  return discount;
}

std::vector<TTipInput> ReadTips(const Json& body) {
  std::vector<TTipInput> tips;
  // Tip elements that are not objects are dropped, whereas bad service and share elements keep
  // their place as default entries.
  if (const Json* list = NonEmptyArray(body, "tips"))
    for (const Json& element : *list)
      if (element.is_object())
        tips.push_back({IntMemberOr(element, {"stylistId"}, 0),
                        NumberMemberOr(element, {"amountKES"}, 0)});
  return tips;
}

// A line's "stylists": [{"stylistId","sharePct"}]; a share that is not a number reads as 0,
// which the store refuses as not whole.
std::vector<TShareInput> ReadShares(const Json& line) {
  std::vector<TShareInput> shares;
  if (const Json* list = NonEmptyArray(line, "stylists"))
    for (const Json& element : *list)
      shares.push_back(element.is_object()
                           ? TShareInput{IntMemberOr(element, {"stylistId"}, 0),
                                         NumberMemberOr(element, {"sharePct"}, 0)}
                           : TShareInput{});
  return shares;
}

TApiReply SaleRoute(const TCaller& caller, TSalonRouteContext& context, const TRouteCall& call) {
  const Json& body = call.body;
  // The Discount gate is asked but not enforced here. Its answer only sets may_change_prices and,
  // later, which refusal is sent.
  const std::optional<TRefusal> price_refusal =
      caller.Refusal(TAccessNeed::Discount, "POST", call);
  TSaleRequest request;
  request.author = caller.Name(call);
  request.may_change_prices = !price_refusal;
  request.discount = ReadDiscount(body);
  request.tips = ReadTips(body);
  request.client_name = TextMemberOr(body, {"clientName"}, "");
  request.client_phone = TextMemberOr(body, {"clientPhone", "phone"}, "");
  request.customer_id = Trim(TextMemberOr(body, {"customerId"}, ""));
  request.stylist_id = IntMemberOr(body, {"stylistId"}, 0);
  request.booking_id = IntMemberOr(body, {"bookingId"}, 0);
  request.services = ReadServiceInputs(body);
  request.products = ReadProductInputs(body);
  request.payment_method = TextMemberOr(body, {"paymentMethod"}, "Cash");
  request.mpesa_amount = NumberMemberOr(body, {"mpesaAmountKES"}, 0);
  request.cash_amount = NumberMemberOr(body, {"cashAmountKES"}, 0);
  request.card_amount = NumberMemberOr(body, {"cardAmountKES"}, 0);
  request.mpesa_code = TextMemberOr(body, {"mpesaRef"}, "");
  request.notes = TextMemberOr(body, {"notes"}, "");
  if (auto overlong = OverlongSaleText(request)) return RefusalReply(*overlong);

  const TStoreResult<TSalonSaleRecord> recorded = RecordSale(context.store, request);
  // When the store refuses a price change from a caller without the Discount right, the gate's own
  // refusal is sent instead of the store's 400 text.
  if (!recorded.ok && price_refusal && recorded.error == kPriceChangeNotPermitted)
    return RefusalAnswer(*price_refusal);
  if (!recorded.ok) return RefusalReply(recorded.error);
  const TSalonSaleRecord& sale = recorded.record;
  const TSalonSettings settings = LoadSettings(context.store);
  Json answer = Json::object();
  answer["ok"] = true;
  answer["saleId"] = sale.id;
  answer["receiptNo"] = sale.receipt_no;
  answer["serviceAmountKES"] = sale.service_amount_kes;
  answer["productAmountKES"] = sale.product_amount_kes;
  answer["totalAmountKES"] = sale.total_amount_kes;
  answer["commissionPct"] = sale.commission_pct;
  answer["commissionKES"] = sale.commission_kes;
  answer["changeGivenKES"] = sale.change_given_kes;
  answer["receiptHTML"] = documents::ReceiptHtml(sale, settings);
  answer["thermal80mm"] = documents::ThermalReceiptText(sale, settings);
  answer["discountKES"] = sale.discount_kes;
  answer["tipsKES"] = sale.tips_kes;
  return SendJson(CompactJson(answer));
}

TApiReply PayoutRoute(TSalonRouteContext& context, const Json& body) {
  TPayoutInput input;
  input.stylist_id = IntMemberOr(body, {"stylistId"}, 0);
  input.amount = NumberMemberOr(body, {"amountKES", "amount"}, 0);
  input.payment_method = TextMemberOr(body, {"paymentMethod"}, "Cash");
  input.payment_ref = TextMemberOr(body, {"paymentRef"}, "");
  input.notes = TextMemberOr(body, {"notes"}, "");
  if (auto overlong = OverlongText({{"Payment method", input.payment_method, kMaxShortText},
                                    {"Payment reference", input.payment_ref, kMaxShortText},
                                    {"Note", input.notes, kMaxNoteText}}))
    return RefusalReply(*overlong);

  const TStoreResult<TCommissionPayoutRecord> recorded = RecordPayout(context.store, input);
  if (!recorded.ok) return RefusalReply(recorded.error);
  const TCommissionPayoutRecord& payout = recorded.record;
  Json answer = Json::object();
  answer["ok"] = true;
  answer["payoutId"] = payout.id;
  answer["voucherNo"] = payout.voucher_no;
  answer["amountKES"] = payout.amount_kes;
  answer["balanceAfterKES"] = payout.balance_after_kes;
  answer["voucherHTML"] = documents::PayoutVoucherHtml(payout, LoadSettings(context.store));
  answer["tipsKES"] = payout.tips_kes;
  return SendJson(CompactJson(answer));
}

}  // namespace

TSvcInputDynArray ReadServiceInputs(const Json& body) {
  TSvcInputDynArray lines;
  // With a non-empty services array, the flat service members are not read at all.
  if (const Json* services = NonEmptyArray(body, "services")) {
    for (const Json& element : *services) {
      TSaleServiceInput line;
      // A non-object element still yields a default-constructed line, which keeps the line count
      // equal to the array length.
      if (element.is_object()) {
        line.service_id = IntMemberOr(element, {"serviceId", "id"}, 0);
        line.quantity = QuantityMemberOr(element, "qty", 1);
        line.custom_name = TextMemberOr(element, {"customName"}, "");
        line.price = NumberMemberOr(element, {"customPriceKES", "priceKES"}, 0);
        line.reason = TextMemberOr(element, {"reason"}, "");
        line.shares = ReadShares(element);
      }
      lines.push_back(line);
    }
    return lines;
  }
  TSaleServiceInput line;
  line.service_id = IntMemberOr(body, {"serviceId"}, 0);
  line.custom_name = TextMemberOr(body, {"customServiceName", "serviceName"}, "");
  line.price = NumberMemberOr(body, {"customServicePriceKES", "serviceAmountKES"}, 0);
  line.quantity = QuantityMemberOr(body, "serviceQty", 1);
  // A custom service counts only with a non-blank name and a price above 0.009. A price of 0.01
  // qualifies, 0.005 does not, and a name with no price adds no line.
  bool names_a_custom_service = !Trim(line.custom_name).empty() && line.price > 0.009;
  // A service id of 1 or more adds the line even without a name or a price.
  if (line.service_id >= 1 || names_a_custom_service) lines.push_back(line);
  return lines;
}

TProdInputDynArray ReadProductInputs(const Json& body) {
  TProdInputDynArray lines;
  if (const Json* products = NonEmptyArray(body, "products")) {
    for (const Json& element : *products) {
      TSaleProductInput line;
      if (element.is_object()) {
        line.product_id = IntMemberOr(element, {"productId", "id"}, 0);
        line.quantity = QuantityMemberOr(element, "qty", 1);
        line.price = NumberMemberOr(element, {"priceKES"}, 0);
        line.reason = TextMemberOr(element, {"reason"}, "");
      }
      lines.push_back(line);
    }
    return lines;
  }
  int product_id = IntMemberOr(body, {"productId"}, 0);
  // Only a positive productId adds the flat line; its price and reason stay at their defaults.
  if (product_id > 0)
    lines.push_back({.product_id = product_id, .quantity = QuantityMemberOr(body, "productQty", 1)});
  return lines;
}

void AddCheckoutRoutes(TRouteTable& table, TSalonStage& stage, const TCaller& caller) {
  // The sale row is built with the caller because it asks the Discount gate and names the author;
  // the payout needs only the Create gate.
  table.push_back(CallerPostRoute(stage, "/api/sale", TAccessNeed::Create,
                                  "Invalid checkout details.", caller, SaleRoute));
  table.push_back(JsonPostRoute(stage, "/api/commission-payout", TAccessNeed::Create,
                                "Invalid commission payout details.", PayoutRoute));
}

}  // namespace tavora
