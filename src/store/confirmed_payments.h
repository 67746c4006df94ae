// Payments the provider confirmed through a prompt on the client's phone. A checkout that names
// one's reference as its M-Pesa code is a verified M-Pesa payment and must take exactly its
// amount; the closing sheet lists those no sale has claimed yet, so no money stays outside the
// takings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

// Keeps a confirmed payment (in KES) in one write transaction; a reference already kept is left
// as it was (the verify call is repeated while the screen watches).
void RecordConfirmedPayment(TSalonSpaDB& store, const std::string& reference, double amount_kes);

// The confirmed payment whose code (CleanCode of its reference) is code.
std::optional<TConfirmedPayment> FindConfirmedPayment(TSalonSpaDB& store, const std::string& code);

// Confirmed payments no sale has taken as its M-Pesa code, oldest first.
std::vector<TConfirmedPayment> UnclaimedConfirmedPayments(TSalonSpaDB& store);

}  // namespace tavora
