// The customer payment routes: Paystack charge and verify, PayPal create and verify.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

void AddPaymentRoutes(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
