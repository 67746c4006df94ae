// Amounts sent to the payment providers: major units (shillings, dollars) become the currency's
// smallest unit (times 100 whatever the currency), and replies write them with two decimals.
#pragma once

#include <string>

namespace tavora {

// The amount times 100, rounded to the nearest integer, ties to even (19.99 -> 1999,
// 0.125 -> 12). Call only for amounts that FitsProviderAmount accepts.
long long SmallestUnit(double major_amount);

// The smallest unit is at most 2^53, so it is an exact integer in every JSON reader on the way
// (the providers' included). A larger or not finite amount does not fit.
bool FitsProviderAmount(double major_amount);

// Two decimals with a full stop, as printf's "%.2f" in the C locale ("1250.50").
std::string TwoDecimals(double amount);

}  // namespace tavora
