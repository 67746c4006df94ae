// Record types of the salon store. Fields mirror the database columns of the same names.
#pragma once

#include <string>
#include <vector>

namespace tavora {

struct TSalonSettings {
  std::string salon_name;
  std::string preset_type;
  std::string tagline;
  std::string address_line;
  std::string phone_email;
  std::string kra_pin;
  std::string mpesa_info;
  double default_commission_pct = 40.0;
  std::string chair_label;
  std::string staff_label;
  std::string receipt_footer;
  std::string logo_data_uri;
  std::string brand_color;
  std::string sign1_title;
  std::string sign2_title;
  std::string sign3_title;
};

struct TStylistRecord {
  int id = 0;
  std::string stylist_name;
  std::string phone;
  std::string specialty;
  std::string chair_no;
  double commission_pct = 0;
  bool active = true;
  int sales_count = 0;
  double service_revenue_kes = 0;
  double earned_commission_kes = 0;
  double paid_commission_kes = 0;
  double balance_due_kes = 0;
  std::string created_at;
};

struct TServiceRecord {
  int id = 0;
  std::string service_code;
  std::string service_name;
  std::string category;
  double price_kes = 0;
  int duration_mins = 0;
  bool active = true;
  std::string created_at;
};

struct TProductRecord {
  int id = 0;
  std::string sku;
  std::string product_name;
  std::string category;
  double buying_cost_kes = 0;
  double selling_price_kes = 0;
  double stock_qty = 0;
  double reorder_level = 0;
  double sold_qty = 0;
  std::string created_at;
  bool active = true;  // false once retired: hidden from checkout, kept in history
};

struct TBookingRecord {
  int id = 0;
  std::string booking_no;
  std::string client_name;
  std::string client_phone;
  int stylist_id = 0;
  std::string stylist_name;
  int service_id = 0;
  std::string service_name;
  double service_price_kes = 0;
  std::string booking_date;
  std::string booking_time;
  std::string chair_station;
  std::string notes;
  std::string status;
  std::string sale_receipt_no;
  std::string created_at;
  std::string customer_id;  // a saved customer's id; "" for none
};

// One requested service line of a checkout. service_id below 1 means a custom line.
struct TSaleServiceInput {
  int service_id = 0;
  double quantity = 0;
  std::string custom_name;
  double price = 0;
};

struct TSaleProductInput {
  int product_id = 0;
  double quantity = 0;
};

using TSvcInputDynArray = std::vector<TSaleServiceInput>;
using TProdInputDynArray = std::vector<TSaleProductInput>;

// One billed line; member order is the order of the members in items_json.
struct TSaleLineItem {
  std::string kind;  // "service" or "product"
  int ref_id = 0;
  std::string code;
  std::string name;
  std::string category;
  double qty = 0;
  double unit_price_kes = 0;
  double line_total_kes = 0;
};

struct TSalonSaleRecord {
  int id = 0;
  std::string receipt_no;
  std::string sale_date;
  std::string client_name;
  std::string client_phone;
  int stylist_id = 0;
  std::string stylist_name;
  int booking_id = 0;
  int service_id = 0;
  std::string service_name;
  std::string service_category;
  double service_amount_kes = 0;
  int product_id = 0;
  std::string product_name;
  double product_qty = 0;
  double product_amount_kes = 0;
  std::string items_json;
  double total_amount_kes = 0;
  double commission_pct = 0;
  double commission_kes = 0;
  std::string payment_method;
  double mpesa_amount_kes = 0;
  double cash_amount_kes = 0;
  double card_amount_kes = 0;
  std::string mpesa_ref;
  double change_given_kes = 0;
  std::string notes;
  std::string created_at;
  std::string customer_id;  // a saved customer's id; "" for none
  // The M-Pesa part was paid through a prompt this shop verified (not a typed code).
  bool mpesa_verified = false;
  std::vector<TSaleLineItem> items;
};

// A saved customer (client). Ids are texts ("CUST-..."), given when first saved.
struct TCustomerRecord {
  std::string id;
  std::string name;
  std::string phone;
  std::string email;
  std::string kra_pin;
  std::string address;
  std::string nfc_tag;
  std::string notes;
  std::string updated_at;
  bool consent_reminders = false;
  bool consent_marketing = false;
  // A JSON object of the members a later release stored and this one does not know.
  std::string later_members = "{}";
  // Larger for a later save: the list shows the most recently saved first.
  int saved_order = 0;
  // The phone's digits alone, for the search at the chair (set by the store on save).
  std::string phone_digits;
};

// A payment the shop's payment provider confirmed (a prompt on the client's phone), waiting to
// be claimed by the sale that names its reference as the M-Pesa code.
struct TConfirmedPayment {
  std::string code;       // the reference as a checkout's M-Pesa code reads it (see CleanCode)
  std::string reference;  // as the provider knows it
  double amount_kes = 0;
  std::string confirmed_at;
};

// One dated note in a client's journal (colour formulas, allergies, preferences).
struct TClientNoteRecord {
  int id = 0;
  std::string customer_id;
  std::string at;  // "YYYY-MM-DD HH:MM:SS"
  std::string author;
  std::string text;
};

struct TCommissionPayoutRecord {
  int id = 0;
  std::string voucher_no;
  std::string payout_date;
  int stylist_id = 0;
  std::string stylist_name;
  double amount_kes = 0;
  std::string payment_method;
  std::string payment_ref;
  double earned_snapshot_kes = 0;
  double paid_before_kes = 0;
  double balance_after_kes = 0;
  std::string notes;
  std::string created_at;
};

// Result of an operation that may be refused: ok, or the exact user-facing message.
template <typename T>
struct TStoreResult {
  bool ok = false;
  T record{};
  std::string error;

  static TStoreResult Done(T value) { return {true, std::move(value), {}}; }
  static TStoreResult Refused(std::string message) { return {false, T{}, std::move(message)}; }
};

}  // namespace tavora
