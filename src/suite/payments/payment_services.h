// What the payment routes use: references to the manager's services, which outlive the rows.
#pragma once

#include "suite/open_url.h"
#include "suite/payments/payment_confirmed.h"

namespace tavora {

class TJsonStores;
class TOutboundClient;
struct TDeploymentSettings;
struct TShopIdentity;

struct TPaymentServices {
  TJsonStores& stores;                    // the merchant's provider settings
  const TOutboundClient& outbound;        // the provider calls
  const TDeploymentSettings& deployment;  // Paystack's address, the placeholder customer e-mail
  const TShopIdentity& shop;              // the shop's name and slug sent with a payment
  TOpenUrlServices opener;                // opens a PayPal approval link on the shop's PC
  TPaymentConfirmed confirmed;            // may be empty: nobody is told
};

}  // namespace tavora
