// What the payment routes use: references to the manager's services, which outlive the rows.
#pragma once

#include "suite/open_url.h"
#include "suite/outbound_services.h"
#include "suite/payments/payment_confirmed.h"

namespace tavora {

// The stores keep the merchant's provider settings; the providers are called through the
// outbound client; the deployment settings give Paystack's address and the placeholder customer
// e-mail; the identity gives the shop's name and slug sent with a payment.
struct TPaymentServices : TOutboundServices {
  TOpenUrlServices opener;      // opens a PayPal approval link on the shop's PC
  TPaymentConfirmed confirmed;  // told of each payment Paystack confirmed; may be empty
};

}  // namespace tavora
