/*
 * Records a salon sale in one write transaction: services, products, discount, tips and payment
 * are checked and gathered into a TSaleDraft and a TPayment, and only when every guard passes are
 * the sale row, its side entries, the stock changes and the booking completion written.
 * AssembleSale runs the guards in a fixed order (numbers, saved customer, stylist, services,
 * products, discount, line amounts, tips, payment), and each returns a refusal text that ends the
 * sale with nothing written. The discount is spread over the lines before totals and commissions
 * are settled from them. RecordSale then numbers the receipt, inserts, commits and reads the
 * stored sale back.
 */
#include "store/checkout.h"

#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/confirmed_payments.h"
#include "store/customers.h"
#include "store/numbering.h"
#include "store/products.h"
#include "store/retire.h"
#include "store/sale_adjustments.h"
#include "store/sales.h"
#include "store/salon_db.h"
#include "store/services.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

using Result = TStoreResult<TSalonSaleRecord>;
// A guard's refusal message, or nullopt when the step passed.
using Refusal = std::optional<std::string>;

// Amounts at or below this, under one cent, count as not given, and prices closer than this count
// as equal.
constexpr double kPresentAmount = 0.009;
// Quantities at or below this count as not given.
constexpr double kPresentQty = 0.001;
// Lets a sale take exactly what is left on the shelf despite rounding in the running sums.
constexpr double kStockSlack = 0.0001;

// Everything the sale row needs, gathered while the guards run.
struct TSaleDraft {
  std::string client_name;
  std::string client_phone;
  // Kept when the sale names no stylist.
  std::string stylist_name = "House / Walk-In";
  // The sale stylist's percentage, applied only to own_service_amount.
  double commission_pct = 0;
  std::vector<TSaleLineItem> items;

  // The rates of the stylists sharing a line, by the line's index in items.
  std::map<size_t, std::vector<double>> share_rates;
  // Fixed after billing; the discount and the stored price changes are measured against it.
  double bill_before_discount = 0;
  double discount = 0;
  double own_service_amount = 0;  // the service lines the sale's stylist does alone
  double tips = 0;

  bool catalogue_service_seen = false;
  int service_id = 0;
  std::string service_name;
  std::string service_category;
  // Running sum before the discount; SettleLineAmounts recomputes it from the charged amounts.
  double service_amount = 0;

  // The first product's id, while product_qty sums the quantities of all product lines.
  int product_id = 0;
  std::string product_name;
  double product_qty = 0;
  double product_amount = 0;
  // Quantity taken per product over all lines, in the order the products first appear.
  std::vector<std::pair<int, double>> stock_taken;

  // Services plus products after the discount, without tips.
  double total = 0;
};

struct TPayment {
  double mpesa = 0;
  double cash = 0;
  double card = 0;
  std::string mpesa_ref;
  // Set only when the code matches a payment the shop confirmed.
  bool mpesa_verified = false;
  double change = 0;
  std::string method;
};

void AppendName(std::string& summary, const std::string& name) {
  // "A" then "A + B", the form used for service, product and method summaries.
  summary += summary.empty() ? name : " + " + name;
}

TSaleLineItem NewLine(const char* kind, int ref_id, const std::string& code,
                      const std::string& name, const std::string& category, double qty) {
  TSaleLineItem item;
  item.kind = kind;
  item.ref_id = ref_id;
  item.code = code;
  item.name = name;
  item.category = category;
  item.qty = qty;
  return item;
}

void AddServiceLine(TSaleDraft& draft, TSaleLineItem item) {
  // Rounded at each addition, so the sum matches the rounded line totals.
  draft.service_amount = RoundMoney(draft.service_amount + item.line_total_kes);
  draft.items.push_back(std::move(item));
}

// A stylist's name and commission rate; refuses an unknown or retired stylist.
Refusal ReadStylistRate(TSalonSpaDB& store, int stylist_id, std::string& name, double& rate) {
  SQLite::Statement q(store.Connection(), "SELECT stylist_name, commission_pct, active FROM "
                                          "stylists WHERE id = :id LIMIT 1;");
  q.bind(":id", stylist_id);
  // An id below 1 is refused without stepping the query, since the check comes first.
  if (stylist_id < 1 || !q.executeStep()) return "Please select a valid stylist or barber.";
  // A retired stylist is refused for the sale, its shares and its tips alike.
  if (q.getColumn("active").getInt() == 0) return std::string(kRetiredStylistMessage);
  name = q.getColumn("stylist_name").getString();
  rate = q.getColumn("commission_pct").getDouble();
  return std::nullopt;
}

// A price other than the catalogue's needs the permission and a reason.
Refusal PriceChangeRefusal(const TSaleRequest& request, const std::string& reason) {
  // The permission is checked first; only then does ReasonRefusal judge the reason text.
  if (!request.may_change_prices) return std::string(kPriceChangeNotPermitted);
  return ReasonRefusal(reason);
}

// The unit price charged: the one sent, or the catalogue's. A different one is recorded on the
// line with the catalogue's price and the reason.
Refusal PriceLine(const TSaleRequest& request, double sent_price, double catalogue_price,
                  const std::string& reason, TSaleLineItem& item) {
  // A sent price of 0 charges the catalogue's 1500 with no reason needed; a sent 1200 differs by
  // 300 and needs the permission and a reason, both recorded on the line.
  item.unit_price_kes = sent_price > kPresentAmount ? RoundMoney(sent_price) : catalogue_price;
  // Within a cent of the catalogue counts as the catalogue price, so no permission is needed.
  if (std::abs(item.unit_price_kes - catalogue_price) < kPresentAmount) return std::nullopt;
  if (Refusal refusal = PriceChangeRefusal(request, reason)) return refusal;
  item.catalogue_unit_price_kes = catalogue_price;
  item.reason = Trim(reason);
  return std::nullopt;
}

// A team-split line: its shares are checked and each stylist's rate kept for the commission,
// which is set once the bill discount is known.
Refusal ShareLine(TSalonSpaDB& store, const TSaleServiceInput& line, TSaleDraft& draft) {
  // A line without shares belongs to the sale's stylist and is commissioned at the sale's rate.
  if (line.shares.empty()) return std::nullopt;
  if (!SharesAreWhole(line.shares)) return std::string(kSharesMessage);
  std::vector<double> rates;
  std::vector<TLineShare> shares;
  for (const TShareInput& share : line.shares) {
    std::string name;
    double rate = 0;
    if (Refusal refusal = ReadStylistRate(store, share.stylist_id, name, rate)) return refusal;
    rates.push_back(rate);
    // The commission starts at 0 and is set by SettleLineAmounts once the discount is known.
    shares.push_back({share.stylist_id, static_cast<int>(share.share_pct), 0});
  }
  // The caller calls this only when the line was just added, so back() is that line.
  draft.items.back().shares = std::move(shares);
  draft.share_rates[draft.items.size() - 1] = std::move(rates);
  return std::nullopt;
}

void BillCustomService(const TSaleServiceInput& line, double q, TSaleDraft& draft) {
  const std::string name = Trim(line.custom_name);
  // An unfinished custom line is skipped, neither billed nor refused, and its shares go unchecked.
  if (name.empty() || !(line.price > kPresentAmount)) return;  // an unfinished line
  const double unit = RoundMoney(line.price);
  // The first catalogue line later replaces the custom names collected here.
  AppendName(draft.service_name, name);
  TSaleLineItem item = NewLine("service", 0, "CUSTOM", name, "Salon Service", q);
  item.unit_price_kes = unit;
  item.line_total_kes = RoundMoney(unit * q);
  AddServiceLine(draft, std::move(item));
}

Refusal BillCatalogueService(TSalonSpaDB& store, const TSaleRequest& request,
                             const TSaleServiceInput& line, double q, TSaleDraft& draft) {
  std::optional<TServiceRecord> service = LoadService(store, line.service_id);
  if (!service)
    return "Selected salon service #" + std::to_string(line.service_id) + " was not found.";
  if (!service->active) return std::string(kRetiredServiceMessage);
  TSaleLineItem item = NewLine("service", service->id, service->service_code,
                               service->service_name, service->category, q);
  // A refused price ends the whole sale.
  if (Refusal refusal = PriceLine(request, line.price, service->price_kes, line.reason, item))
    return refusal;
  item.line_total_kes = RoundMoney(item.unit_price_kes * q);
  // The first catalogue line sets the service id and category and replaces the names gathered so
  // far: custom "Wash", then "Braids", then custom "Nails" gives "Braids + Nails".
  if (!draft.catalogue_service_seen) {
    draft.catalogue_service_seen = true;
    draft.service_id = service->id;
    draft.service_category = service->category;
    draft.service_name = service->service_name;
  } else {
    AppendName(draft.service_name, service->service_name);
  }
  AddServiceLine(draft, std::move(item));
  return std::nullopt;
}

Refusal BillServices(TSalonSpaDB& store, const TSaleRequest& request, TSaleDraft& draft) {
  for (const TSaleServiceInput& line : request.services) {
    // A service quantity at or below 0.001, negatives included, bills as 1, whereas such a product
    // line is skipped.
    const double q = line.quantity > kPresentQty ? line.quantity : 1;
    const size_t lines_before = draft.items.size();
    if (line.service_id < 1) {
      BillCustomService(line, q, draft);
    } else if (Refusal refusal = BillCatalogueService(store, request, line, q, draft)) {
      return refusal;
    }
    // Shares are read only for a line that was actually added.
    if (draft.items.size() > lines_before)
      if (Refusal refusal = ShareLine(store, line, draft)) return refusal;
  }
  // A sale with only custom lines, or no services, gets the generic category.
  if (!draft.catalogue_service_seen) draft.service_category = "Salon Service";
  return std::nullopt;
}

// Adds q to the product's running quantity and checks it against the shelf.
Refusal TakeFromShelf(const TProductRecord& product, double q, TSaleDraft& draft) {
  double requested = q;
  auto taken = draft.stock_taken.begin();
  for (; taken != draft.stock_taken.end(); ++taken)
    if (taken->first == product.id) break;
  if (taken != draft.stock_taken.end()) {
    // The running sum per product across lines: two lines of 3 against a shelf of 5 are refused at
    // the second, requesting 6.
    taken->second = RoundMoney(taken->second + q);
    requested = taken->second;
  } else {
    draft.stock_taken.emplace_back(product.id, RoundMoney(q));
  }
  if (requested <= product.stock_qty + kStockSlack) return std::nullopt;
  return "STOCK GUARD: Only " + FormatQty(product.stock_qty) + " unit(s) of " +
         product.product_name + " left on shelf (requested " + FormatQty(requested) + ").";
}

Refusal BillProducts(TSalonSpaDB& store, const TSaleRequest& request, TSaleDraft& draft) {
  for (const TSaleProductInput& line : request.products) {
    // Lines without a product id or with quantity at or below 0.001 are skipped without a refusal.
    if (line.product_id <= 0 || !(line.quantity > kPresentQty)) continue;
    const double q = line.quantity;
    std::optional<TProductRecord> product = LoadProduct(store, line.product_id);
    if (!product)
      return "Selected retail product #" + std::to_string(line.product_id) + " was not found.";
    if (!product->active) return std::string(kRetiredProductMessage);
    // The shelf is checked before the price, so a stock refusal comes first.
    if (Refusal refusal = TakeFromShelf(*product, q, draft)) return refusal;
    TSaleLineItem item = NewLine("product", product->id, product->sku, product->product_name,
                                 product->category, q);
    if (Refusal refusal =
            PriceLine(request, line.price, product->selling_price_kes, line.reason, item))
      return refusal;
    item.line_total_kes = RoundMoney(item.unit_price_kes * q);
    draft.product_amount = RoundMoney(draft.product_amount + item.line_total_kes);
    // The first product sets product_id; later lines only add to the quantity and the summary
    // name.
    if (draft.product_id == 0) {
      draft.product_id = product->id;
      draft.product_qty = q;
    } else {
      draft.product_qty = RoundMoney(draft.product_qty + q);
    }
    AppendName(draft.product_name, product->product_name);
    draft.items.push_back(std::move(item));
  }
  return std::nullopt;
}

double Tendered(double amount) {
  // A negative tender counts as nothing.
  return amount < 0 ? 0 : RoundMoney(amount);
}

// With no amount given, the whole bill goes on the way of paying the method text names.
void PlaceWholeBill(const std::string& method_text, double total, TPayment& pay) {
  const std::string method = LowerAscii(Trim(method_text));
  // Substring match on the lowercased text: "Lipa na M-Pesa" goes to M-Pesa, "Credit Card" to
  // card, anything else, blank included, to cash.
  if (method.find("mpesa") != std::string::npos || method.find("m-pesa") != std::string::npos)
    pay.mpesa = total;
  else if (method.find("card") != std::string::npos)
    pay.card = total;
  else
    pay.cash = total;
}

std::string PaymentMethodName(const TPayment& pay) {
  std::vector<std::string> used;
  if (pay.mpesa > kPresentAmount) used.push_back("M-Pesa");
  if (pay.cash > kPresentAmount) used.push_back("Cash");
  if (pay.card > kPresentAmount) used.push_back("Card");
  // M-Pesa 500 with cash 200 gives "Split (M-Pesa + Cash)".
  if (used.size() >= 2) {
    std::string joined;
    for (const std::string& name : used) AppendName(joined, name);
    return "Split (" + joined + ")";
  }
  if (pay.mpesa > kPresentAmount) return "M-Pesa";
  if (pay.card > kPresentAmount) return "Card";
  return "Cash";
}

// A code that is the reference of a prompt the shop verified makes the M-Pesa part verified,
// and it must be exactly the amount the client paid.
Refusal ClaimConfirmedPayment(TSalonSpaDB& store, const std::string& code, TPayment& pay) {
  std::optional<TConfirmedPayment> confirmed = FindConfirmedPayment(store, code);
  // A code not among the confirmed payments is accepted, left unverified.
  if (!confirmed) return std::nullopt;
  if (std::abs(pay.mpesa - confirmed->amount_kes) > kPresentAmount)
    return "The M-Pesa amount must equal the verified payment of " +
           FormatKES(confirmed->amount_kes) + ".";
  pay.mpesa_verified = true;
  return std::nullopt;
}

Refusal SettlePayment(TSalonSpaDB& store, const TSaleRequest& request, double total,
                      TPayment& pay) {
  pay.mpesa = Tendered(request.mpesa_amount);
  pay.cash = Tendered(request.cash_amount);
  pay.card = Tendered(request.card_amount);
  // Only when all three amounts are absent does the method text decide; the whole total, tips
  // included, goes there.
  if (pay.mpesa <= kPresentAmount && pay.cash <= kPresentAmount && pay.card <= kPresentAmount)
    PlaceWholeBill(request.payment_method, total, pay);

  if (pay.mpesa > kPresentAmount) {
    // The code is cleaned first, and its cleaned length must reach kMinMpesaCodeLength.
    const std::string code = CleanCode(request.mpesa_code, false);
    if (code.size() < kMinMpesaCodeLength)
      return "M-PESA REF SHIELD: Please enter the M-Pesa confirmation code (at least 6 "
             "characters).";
    // A code already on a receipt is refused; the lookup runs inside the transaction, so a
    // concurrent checkout sees it.
    if (std::optional<std::string> receipt = FindReceiptByMpesaRef(store, code))
      return "DUPLICATE M-PESA REF SHIELD: Code " + code + " was already used on receipt " +
             *receipt + ".";
    if (Refusal refusal = ClaimConfirmedPayment(store, code, pay)) return refusal;
    pay.mpesa_ref = code;
  }

  const double tendered = RoundMoney(pay.mpesa + pay.cash + pay.card);
  // Short by more than 0.009 is refused: a total of 1000 against 999.99 tendered fails.
  if (total > tendered + kPresentAmount)
    return "UNDER-TENDER SHIELD: Payment tendered (" + FormatKES(tendered) +
           ") is less than total bill (" + FormatKES(total) + ").";
  const double change = RoundMoney(tendered - total);
  // Clamped for the case where the tender falls short by no more than the tolerance; 1200 cash on
  // a 1000 total gives 200 change.
  pay.change = change < 0 ? 0 : change;
  pay.method = PaymentMethodName(pay);
  return std::nullopt;
}

// A price, quantity or amount beyond what the store keeps would make the sale's sums and every
// figure after it infinite; it is refused before anything is billed.
Refusal UnstorableNumber(const TSaleRequest& request) {
  // Runs first, so no line is billed with an infinite or unstorable value.
  for (const TSaleServiceInput& line : request.services) {
    if (!IsStorableNumber(line.price)) return "Service price is not a valid amount.";
    if (!IsStorableNumber(line.quantity)) return "Service quantity is not a valid quantity.";
  }
  for (const TSaleProductInput& line : request.products)
    if (!IsStorableNumber(line.quantity)) return "Product quantity is not a valid quantity.";
  if (!IsStorableNumber(request.mpesa_amount)) return "M-Pesa amount is not a valid amount.";
  if (!IsStorableNumber(request.cash_amount)) return "Cash amount is not a valid amount.";
  if (!IsStorableNumber(request.card_amount)) return "Card amount is not a valid amount.";
  for (const TSaleProductInput& line : request.products)
    if (!IsStorableNumber(line.price)) return "Product price is not a valid amount.";
  for (const TTipInput& tip : request.tips)
    if (!IsStorableNumber(tip.amount) || tip.amount < 0) return "Tip amount is not a valid amount.";
  if (!IsStorableNumber(request.discount.percent) || !IsStorableNumber(request.discount.amount) ||
      request.discount.amount < 0)
    return "Discount is not a valid amount.";
  return std::nullopt;
}

// The bill discount, when one is asked: spread over the lines, so each line (and the commission
// on it) is what was charged.
Refusal ApplyDiscount(const TSaleRequest& request, TSaleDraft& draft) {
  if (!request.discount.Given()) return std::nullopt;
  // A discount needs the same permission and reason as a price change.
  if (Refusal refusal = PriceChangeRefusal(request, request.discount.reason)) return refusal;
  // Measured against the bill before the discount; DiscountAmount may refuse it on its own.
  const TDiscountAmount discount = DiscountAmount(request.discount, draft.bill_before_discount);
  if (discount.refusal) return discount.refusal;
  draft.discount = discount.amount;
  // Spread over the lines, so ChargedKES on each line already includes its part of the discount.
  SpreadDiscount(discount.amount, draft.items);
  return std::nullopt;
}

// The amounts after the discount, and each shared line's commission at its stylists' rates.
void SettleLineAmounts(TSaleDraft& draft) {
  double service = 0, product = 0, own_service = 0;
  for (size_t i = 0; i < draft.items.size(); ++i) {
    TSaleLineItem& item = draft.items[i];
    const double charged = item.ChargedKES();
    if (item.kind == "product") {
      product += charged;
      continue;
    }
    service += charged;
    // Unshared service lines add to own_service for the sale stylist; shared lines get their
    // commission per share instead.
    if (item.shares.empty())
      own_service += charged;
    else
      SetShareCommissions(charged, draft.share_rates[i], item.shares);
  }
  draft.service_amount = RoundMoney(service);
  draft.product_amount = RoundMoney(product);
  draft.own_service_amount = RoundMoney(own_service);
  draft.total = RoundMoney(draft.service_amount + draft.product_amount);
}

Refusal CheckTips(TSalonSpaDB& store, const TSaleRequest& request, TSaleDraft& draft) {
  double tips = 0;
  for (const TTipInput& tip : request.tips) {
    std::string name;
    double rate = 0;
    // Each tipped stylist must exist and be active; the name and rate read are not used.
    if (Refusal refusal = ReadStylistRate(store, tip.stylist_id, name, rate)) return refusal;
    // Each tip is rounded before summing, so the total matches the stored tip entries.
    tips += RoundMoney(tip.amount);
  }
  draft.tips = RoundMoney(tips);
  return std::nullopt;
}

Refusal AssembleSale(TSalonSpaDB& store, const TSaleRequest& request, TSaleDraft& draft,
                     TPayment& pay) {
  // Checked before anything is read from the store.
  if (Refusal refusal = UnstorableNumber(request)) return refusal;
  if (Refusal refusal = ApplySavedCustomer(store, request.customer_id, draft.client_name,
                                           draft.client_phone))
    return refusal;
  // Without a stylist the sale keeps "House / Walk-In" with commission 0.
  if (request.stylist_id > 0)
    if (Refusal refusal = ReadStylistRate(store, request.stylist_id, draft.stylist_name,
                                          draft.commission_pct))
      return refusal;
  if (Refusal refusal = BillServices(store, request, draft)) return refusal;
  if (Refusal refusal = BillProducts(store, request, draft)) return refusal;
  draft.bill_before_discount = RoundMoney(draft.service_amount + draft.product_amount);
  // Refused when every line was skipped or the bill is under a cent.
  if (draft.items.empty() || !(draft.bill_before_discount > kPresentAmount))
    return "Please select at least one salon service or retail product before checkout.";
  if (draft.service_name.empty()) {  // a retail-only sale is summarised by its products
    draft.service_name = draft.product_name;
    draft.service_category = "Retail Add-Ons";
  }
  // Applied after bill_before_discount is fixed, so the percentage uses the full bill.
  if (Refusal refusal = ApplyDiscount(request, draft)) return refusal;
  SettleLineAmounts(draft);
  if (Refusal refusal = CheckTips(store, request, draft)) return refusal;
  // The tender covers the bill and the tips; the change is what is left over.
  return SettlePayment(store, request, RoundMoney(draft.total + draft.tips), pay);
}

TSalonSaleRecord SaleRow(const TSaleRequest& request, const TSaleDraft& draft, const TPayment& pay,
                         const std::string& receipt_no) {
  TSalonSaleRecord sale;
  const std::string client = Trim(draft.client_name);
  sale.receipt_no = receipt_no;
  sale.sale_date = TodayDate();
  // A blank client name is stored as "Walk-In Client".
  sale.client_name = client.empty() ? "Walk-In Client" : client;
  sale.client_phone = NormalizePhone(draft.client_phone);
  sale.customer_id = request.customer_id;
  sale.stylist_id = request.stylist_id;
  sale.stylist_name = draft.stylist_name;
  sale.booking_id = request.booking_id;
  sale.service_id = draft.service_id;
  sale.service_name = draft.service_name;
  sale.service_category = draft.service_category;
  sale.service_amount_kes = draft.service_amount;
  sale.product_id = draft.product_id;
  sale.product_name = draft.product_name;
  sale.product_qty = draft.product_qty;
  sale.product_amount_kes = draft.product_amount;
  sale.items_json = SaleItemsJson(draft.items);
  sale.total_amount_kes = draft.total;
  sale.commission_pct = draft.commission_pct;
  // 10% of 2000 in own service lines gives 200; shared lines are left out.
  sale.commission_kes = RoundMoney(draft.commission_pct / 100.0 * draft.own_service_amount);
  sale.payment_method = pay.method;
  sale.mpesa_amount_kes = pay.mpesa;
  sale.cash_amount_kes = pay.cash;
  sale.card_amount_kes = pay.card;
  sale.mpesa_ref = pay.mpesa_ref;
  sale.mpesa_verified = pay.mpesa_verified;
  sale.change_given_kes = pay.change;
  sale.notes = Trim(request.notes);
  sale.created_at = NowTimestamp();
  sale.discount_kes = draft.discount;
  // The reason is stored only when a discount was applied.
  sale.discount_reason = draft.discount > 0 ? Trim(request.discount.reason) : "";
  sale.tips_kes = draft.tips;
  return sale;
}

// The sale row, then its price changes, shares and tips beside it.
int64_t InsertSale(TSalonSpaDB& store, const TSaleRequest& request, const TSaleDraft& draft,
                   const TPayment& pay, const std::string& receipt_no) {
  const TSalonSaleRecord sale = SaleRow(request, draft, pay, receipt_no);
  const int64_t sale_id = InsertRecord(store.Connection(), kSaleTable, sale);
  // Links the side entries to the sale by id, receipt, date and author.
  const TSaleTrace trace{static_cast<int>(sale_id), receipt_no, sale.sale_date, sale.created_at,
                         request.author};
  // Records each line priced off the catalogue and the bill discount against the undiscounted
  // bill.
  WritePriceChanges(store, trace, draft.items, draft.bill_before_discount, draft.discount,
                    sale.discount_reason);
  WriteShareAndTipEntries(store, trace, draft.items, request.tips);
  return sale_id;
}

void TakeStockOffShelf(TSalonSpaDB& store, const TSaleDraft& draft) {
  SQLite::Statement update(store.Connection(),
                           "UPDATE products SET stock_qty = stock_qty - :q, sold_qty = sold_qty "
                           "+ :q WHERE id = :id;");
  // stock_taken has one entry per product, so each product is updated once with its summed
  // quantity.
  for (const auto& [product_id, quantity] : draft.stock_taken) {
    // Reset before binding again, so the prepared statement runs once per product.
    update.reset();
    update.bind(":q", quantity);
    update.bind(":id", product_id);
    update.exec();
  }
}

void CompleteBooking(TSalonSpaDB& store, int booking_id, const std::string& receipt_no) {
  // A sale without a booking leaves bookings untouched.
  if (booking_id <= 0) return;
  SQLite::Statement update(store.Connection(),
                           "UPDATE bookings SET status = 'COMPLETED', sale_receipt_no = :rn "
                           "WHERE id = :bid;");
  update.bind(":rn", receipt_no);
  update.bind(":bid", booking_id);
  update.exec();
}

}  // namespace

TStoreResult<TSalonSaleRecord> RecordSale(TSalonSpaDB& store, const TSaleRequest& request) {
  // The guards read stock, codes and numbers inside the write transaction, so a second
  // checkout on another connection waits and then sees this one's sale.
  TWriteTransaction tx(store);
  // Starts from the typed client; ApplySavedCustomer may change both fields.
  TSaleDraft draft{.client_name = request.client_name, .client_phone = request.client_phone};
  TPayment pay;
  // A refusal returns before the receipt number is drawn and before anything is written.
  if (Refusal refusal = AssembleSale(store, request, draft, pay)) return Result::Refused(*refusal);

  // Numbered only after every guard passed, inside the transaction.
  const std::string receipt_no = NextDocumentNo(store, "SLN", "sales", "receipt_no");
  const int64_t sale_id = InsertSale(store, request, draft, pay, receipt_no);
  TakeStockOffShelf(store, draft);
  // Marks the booking COMPLETED with this receipt in the same transaction as the sale.
  CompleteBooking(store, request.booking_id, receipt_no);
  tx.Commit();

  // Read back after the commit; a failure throws instead of returning a refusal, since the sale is
  // already stored.
  std::optional<TSalonSaleRecord> stored = LoadSale(store, std::to_string(sale_id));
  if (!stored) throw std::runtime_error("The recorded sale could not be read back.");
  return Result::Done(std::move(*stored));
}

}  // namespace tavora
