#include "suite/payments/routes.h"

#include "suite/payments/paypal.h"
#include "suite/payments/paystack.h"

namespace tavora {

void AddPaymentRoutes(TSuiteRouteTable& table) {
  table.push_back({{"POST"},
                   "/api/tavora/customer-paystack/charge",
                   true,
                   {TAccessNeed::Create},
                   [](TTavoraManager& manager, const TSuiteRequest& request) {
                     return PaystackCharge(manager, request.body);
                   }});
  table.push_back({{"GET"},
                   "/api/tavora/customer-paystack/verify",
                   false,
                   {TAccessNeed::Read},
                   [](TTavoraManager& manager, const TSuiteRequest& request) {
                     return PaystackVerify(manager, request.Query("reference"));
                   }});
  table.push_back({{"POST"},
                   "/api/tavora/customer-paypal/create",
                   true,
                   {TAccessNeed::Create},
                   [](TTavoraManager& manager, const TSuiteRequest& request) {
                     return PaypalCreateOrder(manager, request.body);
                   }});
  table.push_back({{"GET"},
                   "/api/tavora/customer-paypal/verify",
                   false,
                   {TAccessNeed::Read},
                   [](TTavoraManager& manager, const TSuiteRequest& request) {
                     return PaypalVerifyOrder(manager, request.Query("orderId"));
                   }});
}

}  // namespace tavora
