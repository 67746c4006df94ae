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
  double balance_due_kes = 0;  // earned minus paid; below 0 after a refund of paid work
  std::string created_at;
  double tips_owed_kes = 0;  // tips received for the stylist and not yet paid out
  // Working hours per weekday and days off, as JSON (see working_hours.h); "" when never set.
  std::string working_hours;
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

// One stylist's share of a service line as requested (checked to be whole by the store).
struct TShareInput {
  int stylist_id = 0;
  double share_pct = 0;
};

// One requested service line of a checkout. service_id below 1 means a custom line.
struct TSaleServiceInput {
  int service_id = 0;
  double quantity = 0;
  std::string custom_name;
  double price = 0;     // 0: the catalogue's price
  std::string reason;   // why price differs from the catalogue's
  std::vector<TShareInput> shares;  // empty: the sale's stylist does the line
};

struct TSaleProductInput {
  int product_id = 0;
  double quantity = 0;
  double price = 0;  // 0: the catalogue's price
  std::string reason;
};

using TSvcInputDynArray = std::vector<TSaleServiceInput>;
using TProdInputDynArray = std::vector<TSaleProductInput>;

// One stylist's part of a service line shared by a team.
struct TLineShare {
  int stylist_id = 0;
  int share_pct = 0;
  double commission_kes = 0;  // this stylist's part of the line's commission
};

// One billed line; member order is the order of the members in items_json.
struct TSaleLineItem {
  std::string kind;  // "service" or "product"
  int ref_id = 0;
  std::string code;
  std::string name;
  std::string category;
  double qty = 0;
  double unit_price_kes = 0;
  double line_total_kes = 0;  // unit price times quantity, before the bill discount
  double catalogue_unit_price_kes = 0;  // the catalogue's price; 0 on a custom line
  std::string reason;                   // why the price differs from the catalogue's
  double discount_kes = 0;              // the line's part of the bill discount
  std::vector<TLineShare> shares;       // empty: the sale's stylist does the line

  double ChargedKES() const;  // line total less its part of the bill discount
};

// A credit note against a sale, as its receipt lists it.
struct TRefundMark {
  std::string credit_note_no;
  double amount_kes = 0;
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
  double discount_kes = 0;  // the bill discount, spread over the lines
  std::string discount_reason;
  double tips_kes = 0;  // tips paid with the bill, for the stylists; not revenue
  std::vector<TSaleLineItem> items;
  std::vector<TRefundMark> refunds;  // filled by LoadSale
};

// A stylist's commission taken back by one refunded line (amount below 0).
struct TCreditReversal {
  int stylist_id = 0;
  double amount_kes = 0;
};

// One refunded line of a credit note: index is the line's position on the sale's receipt.
struct TCreditLine {
  int index = 0;
  std::string kind;
  std::string name;
  double qty = 0;
  double amount_kes = 0;
  // One per share of a team line, in the line's order; else one for the sale's stylist (none
  // for a product line or a house sale).
  std::vector<TCreditReversal> reversals;
};

// A refund of a whole sale or some of its lines (a credit note "CRN-<year>-<nnnn>").
struct TCreditNoteRecord {
  int id = 0;
  std::string credit_note_no;
  std::string refund_date;  // the day the money left the till
  int sale_id = 0;
  std::string receipt_no;
  std::string client_name;
  int stylist_id = 0;
  std::string stylist_name;
  std::string method;  // "cash", "mpesa" or "card"
  std::string mpesa_ref;
  double amount_kes = 0;
  double service_amount_kes = 0;
  double product_amount_kes = 0;
  double commission_reversed_kes = 0;
  bool restock = true;
  std::string reason;
  std::string lines_json;
  std::string author;
  std::string created_at;
  std::vector<TCreditLine> lines;  // parsed from lines_json by the loader
};

// A stylist's money beyond the sale's own commission: a part of a shared line ("share"), a tip
// ("tip") or a refund's reversal ("reversal", negative). payout_id is the voucher that showed or
// paid it (0: none yet).
struct TStylistLedgerEntry {
  int id = 0;
  int stylist_id = 0;
  std::string entry_date;
  std::string kind;
  double amount_kes = 0;
  int sale_id = 0;
  std::string document_no;  // the receipt or credit note
  int payout_id = 0;
  std::string created_at;
};

// A line sold at another price than the catalogue's, or a bill discount (line_index -1).
struct TPriceChangeRecord {
  int id = 0;
  int sale_id = 0;
  std::string receipt_no;
  std::string change_date;
  std::string changed_at;
  std::string author;
  int line_index = -1;
  std::string line_name;
  double catalogue_price_kes = 0;  // the line's (or the bill's) amount before the change
  double charged_price_kes = 0;
  std::string reason;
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
  double tips_kes = 0;  // the stylist's tips paid on top of the commission
  std::vector<TStylistLedgerEntry> settled;  // tips and reversals this voucher took in
};

// A client who walked in and waits for a chair, first come first served.
struct TWalkInRecord {
  int id = 0;
  std::string queue_no;
  std::string client_name;
  std::string client_phone;
  std::string customer_id;
  int stylist_id = 0;  // 0: any stylist
  std::string stylist_name;
  int first_service_id = 0;
  std::string service_names;  // joined with " + "
  int length_mins = 0;        // the services' lengths together
  std::string joined_at;
  std::string status;  // "WAITING", then "SEATED"
  std::string booking_no;  // the booking made when seated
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
