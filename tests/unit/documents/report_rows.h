// Rows written straight into a test database for the report and export tests.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

#include "store/salon_db.h"

namespace tavora::testing {

// The defaults describe an 800 cash sale of one service to a walk-in client with no stylist, dated
// inside the reports' March period, so each test sets only the fields it is about.
struct TSaleRow {
  std::string receipt_no = "SLN-2025-0001";
  std::string client_name = "Walk-In Client";
  std::string client_phone;
  int stylist_id = 0;
  std::string stylist_name = "House / Walk-In";
  std::string service_name = "Skin Fade";
  double service_amount_kes = 800;
  std::string product_name;
  double product_amount_kes = 0;
  double total_amount_kes = 800;
  double commission_pct = 0;
  double commission_kes = 0;
  std::string payment_method = "Cash";
  double cash_amount_kes = 800;
  std::string mpesa_ref;
  std::string sale_date = "2025-03-07";
};

// Writes the row with one SQL insert into sales, so only the listed columns are set and the others
// take their column default or NULL. created_at is the sale date at 10:00:00, so sales on the same
// day share a timestamp.
inline void InsertSale(TSalonSpaDB& store, const TSaleRow& r) {
  // The sale date parameter appears twice; one named binding fills both places.
  SQLite::Statement q(store.Connection(),
                      "INSERT INTO sales (receipt_no, sale_date, client_name, client_phone, "
                      "stylist_id, stylist_name, service_name, service_amount_kes, product_name, "
                      "product_amount_kes, total_amount_kes, commission_pct, commission_kes, "
                      "payment_method, cash_amount_kes, mpesa_ref, created_at) VALUES (:rn, :sd, "
                      ":cn, :cp, :sid, :snm, :svn, :sva, :pn, :pa, :tot, :cpct, :ckes, :pm, :cash, "
                      ":ref, :sd || ' 10:00:00');");
  q.bind(":rn", r.receipt_no);
  q.bind(":sd", r.sale_date);
  q.bind(":cn", r.client_name);
  q.bind(":cp", r.client_phone);
  q.bind(":sid", r.stylist_id);
  q.bind(":snm", r.stylist_name);
  q.bind(":svn", r.service_name);
  q.bind(":sva", r.service_amount_kes);
  q.bind(":pn", r.product_name);
  q.bind(":pa", r.product_amount_kes);
  q.bind(":tot", r.total_amount_kes);
  q.bind(":cpct", r.commission_pct);
  q.bind(":ckes", r.commission_kes);
  q.bind(":pm", r.payment_method);
  q.bind(":cash", r.cash_amount_kes);
  q.bind(":ref", r.mpesa_ref);
  // Runs the insert once; an SQLite error throws out of the test.
  q.exec();
}

}  // namespace tavora::testing
