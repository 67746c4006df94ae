// The suite's rows of the route table: every "/api/tavora/" route with its method, declared
// access need and body kind. Each feature adds its rows through an Add...Routes function.
#pragma once

#include "http/route_table.h"
#include "suite/payments/payment_confirmed.h"

namespace tavora {

class TTavoraManager;

// Appends every suite row; the handlers use manager, which must outlive them. payment_confirmed
// is told of each customer payment Paystack confirmed (may be empty).
void AddSuiteRoutes(TRouteTable& table, TTavoraManager& manager,
                    TPaymentConfirmed payment_confirmed = {});

}  // namespace tavora
