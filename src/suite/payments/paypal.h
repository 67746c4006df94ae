// Customer payments in US dollars through the shop's own PayPal account (Orders API): create an
// order and hand back its approval link; verify captures an approved order and reports whether
// the money was taken. Nothing is stored; a fresh access token is fetched for every call.
//
// PayPal is called holding no lock.
// Replies carry only fixed texts: never the credentials, the token or a transport error.
#pragma once

#include <string>

#include "suite/payments/payment_settings.h"
#include "suite/suite_routes.h"

namespace tavora {

class TOutboundClient;
struct TDeploymentSettings;
struct TPaymentServices;

struct TPaypalToken {
  std::string base;   // the live or sandbox base the mode selected
  std::string token;  // empty when error is set
  std::string error;  // one of the three fixed texts
};

// The sandbox base when the mode, trimmed, is "sandbox" in any letter case; else the live base.
std::string PaypalBase(const TDeploymentSettings& deployment, const std::string& mode);

// Asks PayPal for an access token with the merchant's Basic credentials.
TPaypalToken PaypalAccessToken(const TOutboundClient& client, const TPaypalSettings& settings);

// Body: "amountUsd", "description", "openBrowser".
TApiReply PaypalCreateOrder(const TPaymentServices& payments, const Json& body);

// order_id: the query value as sent (not decoded); URL-encoded into the order paths.
TApiReply PaypalVerifyOrder(const TPaymentServices& payments, const std::string& order_id);

}  // namespace tavora
