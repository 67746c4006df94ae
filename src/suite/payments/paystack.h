// Customer payments through the shop's own Paystack account: an M-Pesa prompt on the customer's
// phone (Paystack's mobile-money charge), or a hosted checkout link when the prompt cannot be
// started, and the verify call that tells whether the payment went through. Nothing is stored.
//
// Paystack is called holding no lock.
// Replies carry only fixed texts: never the secret key, a provider's text or a transport error.
#pragma once

#include <string>

#include "suite/suite_routes.h"

namespace tavora {

struct TPaymentServices;

// Body: "amount" (major units), "phone", "email", "description", "hostedOnly".
TApiReply PaystackCharge(const TPaymentServices& payments, const Json& body);

// reference: the query value as sent (not decoded); URL-encoded into the verify path.
TApiReply PaystackVerify(const TPaymentServices& payments, const std::string& reference);

}  // namespace tavora
