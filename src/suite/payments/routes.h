// The customer payment routes: Paystack charge and verify, PayPal create and verify.
#pragma once

#include "suite/suite_routes.h"

namespace tavora {

struct TPaymentServices;

void AddPaymentRoutes(TRouteTable& table, const TPaymentServices& payments);

}  // namespace tavora
