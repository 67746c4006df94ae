/*
 * Builders fill inputs with fixed defaults and save them through the store functions. Each reports
 * a refusal with a non-fatal EXPECT_TRUE carrying the error text, and still returns the id or
 * receipt number from the result. DumpTables renders every row of a fixed list of tables, so two
 * dumps can be compared.
 */
#include "support/salon_fixture.h"

#include <gtest/gtest.h>

#include "store/bookings.h"
#include "store/products.h"
#include "store/services.h"
#include "store/stylists.h"

namespace tavora::testing {

int AddStylist(TSalonSpaDB& store, const std::string& name, double commission_pct) {
  TStylistInput input;
  input.name = name;
  input.commission_pct = commission_pct;
  auto saved = SaveStylist(store, input);
  // EXPECT rather than ASSERT lets the test continue and lets this function return a value after a
  // failure.
  EXPECT_TRUE(saved.ok) << saved.error;
  return saved.record;
}

int AddService(TSalonSpaDB& store, const std::string& code, const std::string& name,
               const std::string& category, double price) {
  TServiceInput input;
  input.code = code;
  input.name = name;
  input.category = category;
  input.price = price;
  // Every service gets a fixed 30-minute duration.
  input.duration_mins = 30;
  auto saved = SaveService(store, input);
  EXPECT_TRUE(saved.ok) << saved.error;
  return saved.record;
}

int AddProduct(TSalonSpaDB& store, const std::string& sku, const std::string& name, double price,
               double stock, double reorder_level) {
  TProductInput input;
  input.code = sku;
  input.name = name;
  input.category = "Oils & Serums";
  // The buying cost is half the selling price: price 1200 gives cost 600.
  input.buying_cost = price / 2;
  input.selling_price = price;
  input.stock_qty = stock;
  input.reorder_level = reorder_level;
  auto saved = SaveProduct(store, input);
  EXPECT_TRUE(saved.ok) << saved.error;
  return saved.record;
}

int AddBooking(TSalonSpaDB& store, const std::string& client, const std::string& phone,
               const std::string& date) {
  TBookingInput input;
  input.client_name = client;
  input.client_phone = phone;
  input.date = date;
  // Every booking is at 10:00 on the given date.
  input.time = "10:00";
  auto created = CreateBooking(store, input);
  EXPECT_TRUE(created.ok) << created.error;
  return created.record.id;
}

std::string MustSell(TSalonSpaDB& store, const TSaleRequest& request) {
  auto sale = RecordSale(store, request);
  EXPECT_TRUE(sale.ok) << sale.error;
  return sale.record.receipt_no;
}

std::string DumpTables(TSalonSpaDB& store) {
  std::string dump;
  // Each table prints its name, then one line per row with every column as text followed by "|".
  // Two dumps are equal only when every listed table holds the same rows in the same query order.
  for (const char* table : {"settings", "stylists", "services", "products", "bookings", "sales",
                            "commission_payouts", "customers", "client_notes", "confirmed_payments",
                            "credit_notes", "stylist_ledger", "price_changes"}) {
    SQLite::Statement rows(store.Connection(), std::string("SELECT * FROM ") + table + ";");
    dump += table;
    dump += ":\n";
    while (rows.executeStep()) {
      for (int i = 0; i < rows.getColumnCount(); ++i) dump += rows.getColumn(i).getString() + "|";
      dump += '\n';
    }
  }
  return dump;
}

}  // namespace tavora::testing
