/*
 * Registers the customer payment routes, binding each method and path to an access need, a body
 * kind and a handler that forwards to the Paystack or PayPal functions. Starting a payment needs
 * create access and a JSON body. Verifying needs read access, reads no body, and takes its id from
 * the query.
 */
#include "suite/payments/routes.h"

#include "suite/payments/payment_services.h"
#include "suite/payments/paypal.h"
#include "suite/payments/paystack.h"

namespace tavora {

void AddPaymentRoutes(TRouteTable& table, const TPaymentServices& payments) {
  // Each handler captures its own copy of payments, so the table does not depend on the caller's
  // object staying alive.
  table.push_back(
      {"POST",
       "/api/tavora/customer-paystack/charge",
       {TAccessNeed::Create},
       TBodyKind::Json,
       [payments](const TRouteCall& request) { return PaystackCharge(payments, request.body); }});
  table.push_back({"GET",
                   "/api/tavora/customer-paystack/verify",
                   {TAccessNeed::Read},
                   TBodyKind::None,
                   [payments](const TRouteCall& request) {
                     return PaystackVerify(payments, request.Query("reference"));
                   }});
  table.push_back(
      {"POST",
       "/api/tavora/customer-paypal/create",
       {TAccessNeed::Create},
       TBodyKind::Json,
       [payments](const TRouteCall& request) { return PaypalCreateOrder(payments, request.body); }});
  table.push_back({"GET",
                   "/api/tavora/customer-paypal/verify",
                   {TAccessNeed::Read},
                   TBodyKind::None,
                   [payments](const TRouteCall& request) {
                     return PaypalVerifyOrder(payments, request.Query("orderId"));
                   }});
}

}  // namespace tavora
