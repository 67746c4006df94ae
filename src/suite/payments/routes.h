// The customer payment routes: Paystack charge and verify, PayPal create and verify.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

void AddPaymentRoutes(TSuiteRouteTable& table);

}  // namespace tavora
