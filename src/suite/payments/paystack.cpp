/*
 * Starts and checks customer payments through Paystack, reading the merchant's secret key from the
 * stores on every call. PaystackCharge validates the request and draws one payment reference. It
 * first tries an M-Pesa prompt through the mobile-money charge. When that is skipped or not
 * accepted, it asks for a hosted checkout link under the same reference. PaystackVerify looks the
 * reference up and, for a successful charge in KES, passes the reference and paid amount to the
 * confirmed callback before answering. Each outbound call goes through CallPaystack, which returns
 * no value when the transport fails.
 */
#include "suite/payments/paystack.h"

#include "common/text.h"
#include "http/refusal.h"
#include "suite/deployment.h"
#include "suite/json_stores.h"
#include "suite/outbound_client.h"
#include "suite/payments/payment_amount.h"
#include "suite/payments/payment_reference.h"
#include "suite/payments/payment_services.h"
#include "suite/payments/payment_settings.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

// Both entry points check for a saved key before any outbound call is made.
const char* const kMissingSecretKey =
    "Configure your Merchant Paystack Secret Key (sk_live_... or sk_test_...) in Paystack & "
    "Bulk SMS settings first.";
const char* const kChargeRejected =
    "Paystack rejected customer charge initiation. Check your Merchant Paystack Secret Key and "
    "currency.";
// Verify's answer whenever Paystack gives nothing usable: no reply, a non-object, or no data
// object. It still says ok, so the outcome reads as not yet paid rather than as an error.
const char* const kPendingReply = R"({"ok":true,"paid":false,"status":"pending"})";

struct TChargeRequest {
  double amount = 0;
  std::string phone;  // "+254..." form; empty when the request gave no digits
  std::string email;
  std::string description;
  bool hosted_only = false;
};

TChargeRequest ReadChargeRequest(const TPaymentServices& payments, const Json& body) {
  TChargeRequest request;
  request.amount = JsonNumberOr(body, "amount", 0);
  request.phone = NormalizePhone254(JsonTextOr(body, "phone", ""));
  request.email = Trim(JsonTextOr(body, "email", ""));
  // Any email without '@', the empty one included, is replaced by the deployment placeholder,
  // since both Paystack charge calls send an email.
  if (request.email.find('@') == std::string::npos)
    request.email = payments.deployment.placeholderCustomerEmail;
  auto description = JsonText(body, "description");
  // A description member that is present is kept even when it trims to empty; only a missing one
  // gets the shop-name default.
  request.description = description ? Trim(*description) : payments.shop.name + " Customer Payment";
  request.hosted_only = JsonBoolOr(body, "hostedOnly", false);
  return request;
}

// A Paystack call with the secret key; the answer body when one arrived.
std::optional<std::string> CallPaystack(const TPaymentServices& payments, const std::string& method,
                                        const std::string& path, const std::string& body,
                                        const std::string& secret_key) {
  // GET requests carry no content type; every request asks for JSON and sends the key as a bearer
  // token.
  const std::string url = payments.deployment.paystackApiBase + path;
  THttpResult result = payments.outbound.HttpRequest(
      method, url, body, method == "GET" ? "" : "application/json", "application/json",
      {"Authorization: Bearer " + secret_key});
  // A failed transport gives no value, which every caller handles like a rejected answer.
  if (!result.ok) return std::nullopt;
  return std::move(result.body);
}

// The answer is a JSON object whose "status" is true.
std::optional<Json> AcceptedAnswer(const std::optional<std::string>& answer) {
  if (!answer) return std::nullopt;
  Json parsed = ParseJsonOrDiscarded(*answer);
  // An answer that does not parse, is not an object, or lacks a true status counts as rejected.
  if (!parsed.is_object() || !JsonBoolOr(parsed, "status", false)) return std::nullopt;
  return parsed;
}

bool SendMpesaPrompt(const TPaymentServices& payments, const TChargeRequest& request,
                     const TPaystackSettings& settings, const std::string& reference) {
  // The mobile-money charge for the normalized phone with provider mpesa; the metadata carries the
  // description and the shop slug.
  Json body{{"email", request.email},
            {"amount", SmallestUnit(request.amount)},
            {"currency", settings.currency},
            {"reference", reference},
            {"mobile_money", {{"phone", request.phone}, {"provider", "mpesa"}}},
            {"metadata", {{"description", request.description}, {"app_slug", payments.shop.slug}}}};
  // Only whether Paystack accepted the charge matters here; whether the customer paid is learned
  // later through verify.
  return AcceptedAnswer(
             CallPaystack(payments, "POST", "/charge", CompactJson(body), settings.secret_key))
      .has_value();
}

// The hosted checkout address, when Paystack gave one.
std::optional<std::string> CheckoutLink(const TPaymentServices& payments, const TChargeRequest& request,
                                        const TPaystackSettings& settings,
                                        const std::string& reference) {
  Json body{{"email", request.email},
            {"amount", SmallestUnit(request.amount)},
            {"currency", settings.currency},
            {"reference", reference}};
  auto answer = AcceptedAnswer(CallPaystack(payments, "POST", "/transaction/initialize",
                                            CompactJson(body), settings.secret_key));
  if (!answer) return std::nullopt;
  auto data = answer->find("data");
  if (data == answer->end() || !data->is_object()) return std::nullopt;
  // No value when the accepted answer lacks a data object or an authorization_url in it.
  return JsonText(*data, "authorization_url");
}

TApiReply PromptSentReply(const TChargeRequest& request, const std::string& reference) {
  const std::string phone = JsonEscape(request.phone);
  return SendJson("{\"ok\":true,\"reference\":\"" + JsonEscape(reference) + "\",\"phone\":\"" +
                  phone + "\",\"amount\":" + TwoDecimals(request.amount) +
                  ",\"message\":\"M-Pesa STK prompt sent to customer (" + phone +
                  "). Watching for confirmation...\"}");
}

TApiReply CheckoutLinkReply(const std::string& reference, const std::string& link) {
  return SendJson("{\"ok\":true,\"fallback_checkout\":true,\"reference\":\"" +
                  JsonEscape(reference) + "\",\"authorization_url\":\"" + JsonEscape(link) +
                  "\",\"message\":\"Paystack checkout link ready. Watching live for customer "
                  "payment confirmation...\"}");
}

// Paystack's amount is in the smallest unit, so dividing by 100 turns 250050 into 2500.50; a
// missing amount reads as 0.
double PaidAmount(const Json& data) {
  return static_cast<double>(JsonIntegerOr(data, "amount", 0)) / 100.0;
}

// A charge that went through in shillings, in an answer Paystack marked as accepted, is money
// a sale may claim.
void TellConfirmed(const TPaymentServices& payments, const Json& data,
                   const TPaystackSettings& settings, const std::string& reference) {
  // Nothing is reported without a callback, or for any status but success in any letter case.
  if (!payments.confirmed || LowerAscii(JsonTextOr(data, "status", "")) != "success") return;
  // When the answer names no currency, the configured one stands in; either is trimmed and
  // upper-cased before the KES check.
  const std::string currency = UpperAscii(Trim(JsonTextOr(data, "currency", settings.currency)));
  const double amount = PaidAmount(data);
  // A zero amount or any currency but KES never reaches the callback, though the reply may still
  // say paid.
  if (currency == "KES" && amount > 0) payments.confirmed(reference, amount);
}

TApiReply VerifiedReply(const Json& data, const std::string& reference) {
  // A missing status reads as pending; paid is true only for success, and the reply carries the
  // lower-cased status text.
  const std::string status = LowerAscii(JsonTextOr(data, "status", "pending"));
  const double amount = PaidAmount(data);
  return SendJson(std::string("{\"ok\":true,\"paid\":") +
                  (status == "success" ? "true" : "false") + ",\"status\":\"" +
                  JsonEscape(status) + "\",\"reference\":\"" + JsonEscape(reference) +
                  "\",\"amount\":" + TwoDecimals(amount) + ",\"gateway_response\":\"" +
                  JsonEscape(JsonTextOr(data, "gateway_response", "")) + "\"}");
}

TApiReply Unprocessable(const std::string& message) {
  return RefusalAnswer({TRefusalKind::Unprocessable, message});
}

// Verify's refusals also carry ok and paid as false, matching the shape of its other answers.
TApiReply UnpaidRefusal(const char* message) {
  return RefusalAnswer(TRefusalKind::Unprocessable,
                       Json{{"ok", false}, {"paid", false}, {"error", message}});
}

}  // namespace

// Checks run in order: saved key, positive amount, provider limit. The reference is drawn only
// after all of them pass, so a refused request uses none.
TApiReply PaystackCharge(const TPaymentServices& payments, const Json& body) {
  const TPaystackSettings settings = ReadPaystackSettings(payments.stores);
  if (settings.secret_key.empty()) return Unprocessable(kMissingSecretKey);
  const TChargeRequest request = ReadChargeRequest(payments, body);
  // Written as a negated comparison so a NaN amount is refused along with zero and negatives.
  if (!(request.amount > 0)) return Unprocessable("Enter a payment amount greater than zero.");
  if (!FitsProviderAmount(request.amount)) return Unprocessable("Payment amount is too large.");
  const std::string reference = PaymentReferences().Next();

  // The prompt is tried only with a phone and without hostedOnly; a rejected prompt falls through
  // to the checkout link.
  if (!request.hosted_only && !request.phone.empty() &&
      SendMpesaPrompt(payments, request, settings, reference))
    return PromptSentReply(request, reference);
  // The checkout link uses the same reference, so verify finds the payment by it whichever way the
  // customer pays.
  if (auto link = CheckoutLink(payments, request, settings, reference))
    return CheckoutLinkReply(reference, *link);
  return RefusalAnswer({TRefusalKind::BadGateway, kChargeRejected});
}

TApiReply PaystackVerify(const TPaymentServices& payments, const std::string& reference_query) {
  const std::string reference = Trim(reference_query);
  if (reference.empty()) return UnpaidRefusal("Missing reference.");
  const TPaystackSettings settings = ReadPaystackSettings(payments.stores);
  if (settings.secret_key.empty())
    return UnpaidRefusal("Merchant Paystack Secret Key not configured.");

  // Percent-encoding keeps characters such as '/' or '?' inside the single path segment.
  auto answer = CallPaystack(payments, "GET", "/transaction/verify/" + UrlEncode(reference), "",
                             settings.secret_key);
  if (!answer) return SendJson(kPendingReply);
  const Json parsed = ParseJsonOrDiscarded(*answer);
  if (!parsed.is_object()) return SendJson(kPendingReply);
  auto data = parsed.find("data");
  if (data == parsed.end() || !data->is_object()) return SendJson(kPendingReply);
  // A charge is reported only when the answer's own status is true; the reply below is built from
  // data either way.
  if (JsonBoolOr(parsed, "status", false)) TellConfirmed(payments, *data, settings, reference);
  return VerifiedReply(*data, reference);
}

}  // namespace tavora
