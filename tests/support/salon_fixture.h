// Small catalogue and sale builders for store tests, plus a dump of every table to show that
// a refused operation changed nothing.
#pragma once

#include <string>

#include "store/checkout.h"
#include "store/salon_db.h"

namespace tavora::testing {

int AddStylist(TSalonSpaDB& store, const std::string& name, double commission_pct);
int AddService(TSalonSpaDB& store, const std::string& code, const std::string& name,
               const std::string& category, double price);
int AddProduct(TSalonSpaDB& store, const std::string& sku, const std::string& name, double price,
               double stock, double reorder_level = 0);
int AddBooking(TSalonSpaDB& store, const std::string& client, const std::string& phone,
               const std::string& date);

// A sale that must be recorded (the test fails otherwise); returns its receipt number.
std::string MustSell(TSalonSpaDB& store, const TSaleRequest& request);

// Every row of every table, as text.
std::string DumpTables(TSalonSpaDB& store);

}  // namespace tavora::testing
