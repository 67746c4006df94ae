// Chair checkout: turns services, retail products and a payment into one stored sale.
#pragma once

#include <string>

#include "store/records.h"
#include "store/sale_adjustments.h"

namespace tavora {

class TSalonSpaDB;

// What the checkout route read from the request, with its defaults already applied.
struct TSaleRequest {
  std::string client_name;   // blank: the saved customer's name, else "Walk-In Client"
  std::string client_phone;  // blank: the saved customer's phone
  std::string customer_id;   // a saved customer's id; blank: none
  int stylist_id = 0;        // 0: house sale, no commission
  int booking_id = 0;        // 0: none; otherwise completed with the receipt number
  TSvcInputDynArray services;
  TProdInputDynArray products;
  std::string payment_method;  // only chooses where the total goes when no amount is given
  double mpesa_amount = 0;
  double cash_amount = 0;
  double card_amount = 0;
  std::string mpesa_code;
  std::string notes;
  TDiscountInput discount;        // none unless Given()
  std::vector<TTipInput> tips;    // paid on top of the bill, for the stylists named
  std::string author;             // who rang the sale up, for the trace of price changes
  bool may_change_prices = true;  // false: a changed price or a discount is refused
};

// Runs the checkout guards in their fixed order and, when all pass, numbers the receipt,
// stores the sale, takes its products off the shelf and completes the booking, all in one
// write transaction. A refusal carries the guard's message and changes no table. Waits for
// another connection's write (busy time-out), so two checkouts of the last unit cannot both
// pass the stock guard. Raises on database errors (nothing is stored then either).
TStoreResult<TSalonSaleRecord> RecordSale(TSalonSpaDB& store, const TSaleRequest& request);

}  // namespace tavora
