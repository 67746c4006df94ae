/*
 * Runs PayPal checkout for the payment routes: an OAuth2 client-credentials token is fetched
 * first, then orders are created, read and captured through the v2 orders endpoint with that token
 * as a Bearer header. Create checks the amount and the saved credentials before any outside call
 * and answers with the order id and approval link; verify reads the order, captures it once it is
 * approved, and reports paid only for a completed state. Failures while verifying answer pending
 * rather than an error.
 */
#include "suite/payments/paypal.h"

#include "common/text.h"
#include "crypto/base64.h"
#include "http/refusal.h"
#include "suite/json_stores.h"
#include "suite/outbound_client.h"
#include "suite/payments/payment_amount.h"
#include "suite/payments/payment_services.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

const char* const kPendingReply = R"({"ok":true,"paid":false,"status":"pending"})";
const char* const kNoApprovalLink =
    "PayPal did not return an approval link. Verify your Merchant PayPal credentials.";

std::string BasicCredentials(const TPaypalSettings& settings) {
  std::string encoded = Base64Encode(settings.client_id + ":" + settings.client_secret);
  // Line breaks are removed so the value stays on the single Authorization header line.
  std::erase_if(encoded, [](char c) { return c == '\r' || c == '\n'; });
  return encoded;
}

// An order call with the access token; the answer body when one arrived.
std::optional<std::string> CallOrders(const TOutboundClient& client, const TPaypalToken& token,
                                      const std::string& method, const std::string& path,
                                      const std::string& body) {
  // GET goes with no content type; every order call asks for JSON back. Only a transport failure
  // or an empty answer without a status gives nullopt, so an HTTP error status still returns its
  // body.
  THttpResult result = client.HttpRequest(method, token.base + "/v2/checkout/orders" + path, body,
                                          method == "GET" ? "" : "application/json",
                                          "application/json",
                                          {"Authorization: Bearer " + token.token});
  if (!result.ok) return std::nullopt;
  return std::move(result.body);
}

// The currency is always USD whatever the merchant's settings; the value is a two-decimal string,
// so 12.5 is sent as "12.50".
std::string OrderBody(double amount, const std::string& description) {
  return "{\"intent\":\"CAPTURE\",\"purchase_units\":[{\"description\":\"" +
         JsonEscape(description) + "\",\"amount\":{\"currency_code\":\"USD\",\"value\":\"" +
         TwoDecimals(amount) +
         "\"}}],\"application_context\":{\"shipping_preference\":\"NO_SHIPPING\","
         "\"user_action\":\"PAY_NOW\"}}";
}

// The "href" of the first link object whose "rel" is exactly "approve"; empty when none.
std::string ApprovalLink(const Json& order) {
  auto links = order.find("links");
  if (links == order.end() || !links->is_array()) return "";
  // Entries that are not objects are skipped; an approve link without an href yields empty and
  // ends the search.
  for (const Json& link : *links)
    if (link.is_object() && JsonTextOr(link, "rel", "") == "approve")
      return JsonTextOr(link, "href", "");
  return "";
}

TApiReply OrderCreatedReply(const std::string& order_id, const std::string& link, double amount) {
  const std::string shown = TwoDecimals(amount);
  // amountUsd is written as a bare JSON number from the two-decimal text, so 7 becomes 7.00.
  return SendJson("{\"ok\":true,\"orderId\":\"" + JsonEscape(order_id) + "\",\"approve_url\":\"" +
                  JsonEscape(link) + "\",\"amountUsd\":" + shown +
                  ",\"message\":\"PayPal checkout opened ($" + shown +
                  " USD). Watching live for confirmation...\"}");
}

// The order's state upper-cased: its "status" when the answer is a JSON object that has one,
// else `otherwise`.
std::string OrderState(const std::string& answer, const std::string& otherwise) {
  const Json parsed = ParseJsonOrDiscarded(answer);
  if (!parsed.is_object()) return otherwise;
  return UpperAscii(JsonTextOr(parsed, "status", otherwise));
}

TApiReply VerifiedReply(const std::string& state, const std::string& order_id) {
  // Only COMPLETED counts as paid; the status is reported lower-cased, so an approved order whose
  // capture failed shows "approved" with paid false.
  return SendJson(std::string("{\"ok\":true,\"paid\":") +
                  (state == "COMPLETED" ? "true" : "false") + ",\"status\":\"" +
                  JsonEscape(LowerAscii(state)) + "\",\"reference\":\"" + JsonEscape(order_id) +
                  "\"}");
}

TApiReply Unprocessable(const std::string& message) {
  return RefusalAnswer({TRefusalKind::Unprocessable, message});
}

}  // namespace

std::string PaypalBase(const TDeploymentSettings& deployment, const std::string& mode) {
  // Any mode other than sandbox, in any case or spacing, selects the live base, so an empty or
  // mistyped mode goes live.
  return LowerAscii(Trim(mode)) == "sandbox" ? deployment.paypalSandboxBase
                                             : deployment.paypalLiveBase;
}

TPaypalToken PaypalAccessToken(const TOutboundClient& client, const TPaypalSettings& settings) {
  TPaypalToken token;
  token.base = PaypalBase(client.Settings(), settings.mode);
  THttpResult result = client.HttpRequest(
      "POST", token.base + "/v1/oauth2/token", "grant_type=client_credentials",
      "application/x-www-form-urlencoded", "application/json",
      {"Authorization: Basic " + BasicCredentials(settings)});
  // Each failure fills error and leaves the token empty; callers test error, not the token.
  if (!result.ok) {
    token.error = "Could not connect to PayPal OAuth2 server.";
    return token;
  }
  const Json parsed = ParseJsonOrDiscarded(result.body);
  if (parsed.is_discarded()) {
    token.error = "Invalid PayPal token response.";
    return token;
  }
  // A JSON answer that is not an object, or has no text access_token, ends as the
  // rejected-credentials error.
  token.token = parsed.is_object() ? JsonTextOr(parsed, "access_token", "") : "";
  if (token.token.empty()) token.error = "PayPal rejected Merchant Client ID / Secret.";
  return token;
}

TApiReply PaypalCreateOrder(const TPaymentServices& payments, const Json& body) {
  const double amount = JsonNumberOr(body, "amountUsd", 0);
  auto sent_description = JsonText(body, "description");
  // A description that was sent is trimmed and kept even when blank; the shop's name is used only
  // when JsonText finds none.
  const std::string description =
      sent_description ? Trim(*sent_description) : payments.shop.name + " Customer Payment";
  // The negated test also refuses NaN, which compares false with everything.
  if (!(amount > 0)) return Unprocessable("Enter a valid USD amount greater than 0.");
  if (!FitsProviderAmount(amount)) return Unprocessable("Payment amount is too large.");
  const TPaypalSettings settings = ReadPaypalSettings(payments.stores);
  if (settings.client_id.empty() || settings.client_secret.empty())
    return Unprocessable("Save your Merchant PayPal Client ID and Secret Key above first.");

  const TOutboundClient& client = payments.outbound;
  // A fresh token is fetched for every request; none is kept between calls.
  const TPaypalToken token = PaypalAccessToken(client, settings);
  if (!token.error.empty()) return RefusalAnswer({TRefusalKind::BadGateway, token.error});
  auto answer = CallOrders(client, token, "POST", "", OrderBody(amount, description));
  if (!answer) return RefusalAnswer({TRefusalKind::BadGateway, "Could not create PayPal order."});
  const Json order = ParseJsonOrDiscarded(*answer);
  const std::string order_id = order.is_object() ? JsonTextOr(order, "id", "") : "";
  const std::string link = order.is_object() ? ApprovalLink(order) : "";
  // An order answer without an id or an approval link is treated as a gateway failure.
  if (order_id.empty() || link.empty())
    return RefusalAnswer({TRefusalKind::BadGateway, kNoApprovalLink});

  // The reply is the same whether or not the browser accepted the link.
  if (JsonBoolOr(body, "openBrowser", false))
    OpenExternalUrl(payments.opener, Json{{"url", link}});
  return OrderCreatedReply(order_id, link, amount);
}

TApiReply PaypalVerifyOrder(const TPaymentServices& payments, const std::string& order_query) {
  const std::string order_id = Trim(order_query);
  if (order_id.empty())
    return RefusalAnswer(TRefusalKind::Unprocessable,
                         Json{{"ok", false}, {"paid", false}, {"error", "Missing orderId."}});
  const TPaypalSettings settings = ReadPaypalSettings(payments.stores);
  if (settings.client_id.empty() || settings.client_secret.empty())
    return SendJsonValue(Json{{"ok", false},
                              {"paid", false},
                              {"error", "Merchant PayPal credentials not configured."}});

  const TOutboundClient& client = payments.outbound;
  const TPaypalToken token = PaypalAccessToken(client, settings);
  // A failed token or order read answers pending, so the caller keeps watching instead of seeing
  // an error.
  if (!token.error.empty()) return SendJson(kPendingReply);
  // The id is URL-encoded so it stays one path segment.
  const std::string order_path = "/" + UrlEncode(order_id);
  auto answer = CallOrders(client, token, "GET", order_path, "");
  if (!answer) return SendJson(kPendingReply);
  std::string state = OrderState(*answer, "PENDING");
  // Only an approved order is captured; a failed capture leaves the state APPROVED, and a later
  // verify that still reads APPROVED tries the capture again.
  if (state == "APPROVED") {
    auto captured = CallOrders(client, token, "POST", order_path + "/capture", "{}");
    if (captured) state = OrderState(*captured, state);
  }
  return VerifiedReply(state, order_id);
}

}  // namespace tavora
