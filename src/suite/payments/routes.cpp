#include "suite/payments/routes.h"

#include "suite/payments/paypal.h"
#include "suite/payments/paystack.h"

namespace tavora {

void AddPaymentRoutes(TRouteTable& table, TTavoraManager& manager) {
  table.push_back(
      {"POST",
       "/api/tavora/customer-paystack/charge",
       {TAccessNeed::Create},
       TBodyKind::Json,
       [&manager](const TRouteCall& request) { return PaystackCharge(manager, request.body); }});
  table.push_back({"GET",
                   "/api/tavora/customer-paystack/verify",
                   {TAccessNeed::Read},
                   TBodyKind::None,
                   [&manager](const TRouteCall& request) {
                     return PaystackVerify(manager, request.Query("reference"));
                   }});
  table.push_back(
      {"POST",
       "/api/tavora/customer-paypal/create",
       {TAccessNeed::Create},
       TBodyKind::Json,
       [&manager](const TRouteCall& request) { return PaypalCreateOrder(manager, request.body); }});
  table.push_back({"GET",
                   "/api/tavora/customer-paypal/verify",
                   {TAccessNeed::Read},
                   TBodyKind::None,
                   [&manager](const TRouteCall& request) {
                     return PaypalVerifyOrder(manager, request.Query("orderId"));
                   }});
}

}  // namespace tavora
