// What the payments feature tells the rest of the program when a customer payment went through.
#pragma once

#include <functional>
#include <string>

namespace tavora {

// Told of each payment Paystack confirmed as paid in KES: the reference and the amount, so the
// records can let the sale that names it count it as verified.
using TPaymentConfirmed = std::function<void(const std::string& reference, double amount_kes)>;

}  // namespace tavora
