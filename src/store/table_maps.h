// The column map of every table (see column_map.h): columns in table order, the record member
// each fills, and the member's JSON name where the state snapshot publishes it.
#pragma once

#include "store/column_map.h"
#include "store/records.h"

namespace tavora {

// The single settings row (id 1); id itself is not a member.
inline constexpr TColumn<TSalonSettings> kSettingsColumns[] = {
    {"salon_name", "salonName", &TSalonSettings::salon_name, "TEXT NOT NULL"},
    {"preset_type", "presetType", &TSalonSettings::preset_type, "TEXT NOT NULL"},
    {"tagline", "tagline", &TSalonSettings::tagline, "TEXT NOT NULL"},
    {"address_line", "addressLine", &TSalonSettings::address_line, "TEXT NOT NULL"},
    {"phone_email", "phoneEmail", &TSalonSettings::phone_email, "TEXT NOT NULL"},
    {"kra_pin", "kraPin", &TSalonSettings::kra_pin, "TEXT NOT NULL"},
    {"mpesa_info", "mpesaInfo", &TSalonSettings::mpesa_info, "TEXT NOT NULL"},
    {"default_commission_pct", "defaultCommissionPct", &TSalonSettings::default_commission_pct,
     "REAL NOT NULL DEFAULT 40.0"},
    {"chair_label", "chairLabel", &TSalonSettings::chair_label, "TEXT NOT NULL"},
    {"staff_label", "staffLabel", &TSalonSettings::staff_label, "TEXT NOT NULL"},
    {"receipt_footer", "receiptFooter", &TSalonSettings::receipt_footer, "TEXT NOT NULL"},
    {"logo_data_uri", "logoDataURI", &TSalonSettings::logo_data_uri, "TEXT NOT NULL"},
    {"brand_color", "brandColor", &TSalonSettings::brand_color, "TEXT NOT NULL"},
    {"sign1_title", "sign1Title", &TSalonSettings::sign1_title, "TEXT NOT NULL"},
    {"sign2_title", "sign2Title", &TSalonSettings::sign2_title, "TEXT NOT NULL"},
    {"sign3_title", "sign3Title", &TSalonSettings::sign3_title, "TEXT NOT NULL"},
};
// The third argument adds an id column that no member maps. Its CHECK (id = 1) lets the table hold
// at most one row, so an insert with any other id fails. Every settings column is NOT NULL and,
// apart from default_commission_pct (40.0), has no default, so an insert must give each of them.
inline constexpr TTableMap<TSalonSettings> kSettingsTable{"settings", kSettingsColumns,
                                                          "id INTEGER PRIMARY KEY CHECK (id = 1)"};

// The last five are the stylist's figures, computed by the store from sales and payouts.
inline constexpr TColumn<TStylistRecord> kStylistColumns[] = {
    {"id", "id", &TStylistRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"stylist_name", "stylistName", &TStylistRecord::stylist_name, "TEXT NOT NULL"},
    {"phone", "phone", &TStylistRecord::phone, "TEXT NOT NULL DEFAULT ''"},
    {"specialty", "specialty", &TStylistRecord::specialty, "TEXT NOT NULL DEFAULT 'Hair & Beauty'"},
    {"chair_no", "chairNo", &TStylistRecord::chair_no, "TEXT NOT NULL DEFAULT 'Chair 1'"},
    {"commission_pct", "commissionPct", &TStylistRecord::commission_pct,
     "REAL NOT NULL DEFAULT 40.0"},
    {"active", "active", &TStylistRecord::active, "INTEGER NOT NULL DEFAULT 1"},
    {"created_at", nullptr, &TStylistRecord::created_at, "TEXT NOT NULL"},
    {nullptr, "salesCount", &TStylistRecord::sales_count},
    {nullptr, "serviceRevenueKES", &TStylistRecord::service_revenue_kes},
    {nullptr, "earnedCommissionKES", &TStylistRecord::earned_commission_kes},
    {nullptr, "paidCommissionKES", &TStylistRecord::paid_commission_kes},
    {nullptr, "balanceDueKES", &TStylistRecord::balance_due_kes},
    {nullptr, "tipsOwedKES", &TStylistRecord::tips_owed_kes},
    {"working_hours", nullptr, &TStylistRecord::working_hours, "TEXT NOT NULL DEFAULT ''"},
};
// The entries whose column name is nullptr make no SQL column and carry no definition. Their
// members are published but never stored, because queries supply them through
// kStylistFigureColumns. created_at and working_hours have no JSON name, so the snapshot leaves
// them out. Because entries follow the table's column order, working_hours comes after the figures
// here; moving it would no longer match the stored table.
inline constexpr TTableMap<TStylistRecord> kStylistTable{"stylists", kStylistColumns};

// service_code is UNIQUE, so a second service with the same code fails at insert instead of adding
// a row. duration_mins defaults to 45. The walk-in code treats a duration of 0 or below as
// kDefaultBookingMins when it sums a client's time. Inactive services (active 0) stay in the
// table, and the walk-in code refuses them.
inline constexpr TColumn<TServiceRecord> kServiceColumns[] = {
    {"id", "id", &TServiceRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"service_code", "serviceCode", &TServiceRecord::service_code, "TEXT NOT NULL UNIQUE"},
    {"service_name", "serviceName", &TServiceRecord::service_name, "TEXT NOT NULL"},
    {"category", "category", &TServiceRecord::category, "TEXT NOT NULL"},
    {"price_kes", "priceKES", &TServiceRecord::price_kes, "REAL NOT NULL DEFAULT 0"},
    {"duration_mins", "durationMins", &TServiceRecord::duration_mins,
     "INTEGER NOT NULL DEFAULT 45"},
    {"active", "active", &TServiceRecord::active, "INTEGER NOT NULL DEFAULT 1"},
    {"created_at", nullptr, &TServiceRecord::created_at, "TEXT NOT NULL"},
};
inline constexpr TTableMap<TServiceRecord> kServiceTable{"services", kServiceColumns};

// sku is UNIQUE. stock_qty, reorder_level and sold_qty are REAL, so quantities may be fractional,
// and reorder_level defaults to 5. Entries follow the table's column order, which is why active
// sits after created_at here and not before it as in the other tables.
inline constexpr TColumn<TProductRecord> kProductColumns[] = {
    {"id", "id", &TProductRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"sku", "sku", &TProductRecord::sku, "TEXT NOT NULL UNIQUE"},
    {"product_name", "productName", &TProductRecord::product_name, "TEXT NOT NULL"},
    {"category", "category", &TProductRecord::category, "TEXT NOT NULL"},
    {"buying_cost_kes", "buyingCostKES", &TProductRecord::buying_cost_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"selling_price_kes", "sellingPriceKES", &TProductRecord::selling_price_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"stock_qty", "stockQty", &TProductRecord::stock_qty, "REAL NOT NULL DEFAULT 0"},
    {"reorder_level", "reorderLevel", &TProductRecord::reorder_level, "REAL NOT NULL DEFAULT 5"},
    {"sold_qty", "soldQty", &TProductRecord::sold_qty, "REAL NOT NULL DEFAULT 0"},
    {"created_at", nullptr, &TProductRecord::created_at, "TEXT NOT NULL"},
    {"active", "active", &TProductRecord::active, "INTEGER NOT NULL DEFAULT 1"},
};
inline constexpr TTableMap<TProductRecord> kProductTable{"products", kProductColumns};

// stylist_id and service_id are plain integers defaulting to 0, with no REFERENCES clause (unlike
// payouts and the ledger), so a booking may name no stylist or service. status defaults to
// 'BOOKED'. The walk-in code inserts rows as 'IN_CHAIR', and only those rows count toward chair
// time. customer_id is TEXT, like the customers key.
inline constexpr TColumn<TBookingRecord> kBookingColumns[] = {
    {"id", "id", &TBookingRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"booking_no", "bookingNo", &TBookingRecord::booking_no, "TEXT NOT NULL UNIQUE"},
    {"client_name", "clientName", &TBookingRecord::client_name, "TEXT NOT NULL"},
    {"client_phone", "clientPhone", &TBookingRecord::client_phone, "TEXT NOT NULL DEFAULT ''"},
    {"stylist_id", "stylistId", &TBookingRecord::stylist_id, "INTEGER NOT NULL DEFAULT 0"},
    {"stylist_name", "stylistName", &TBookingRecord::stylist_name, "TEXT NOT NULL"},
    {"service_id", "serviceId", &TBookingRecord::service_id, "INTEGER NOT NULL DEFAULT 0"},
    {"service_name", "serviceName", &TBookingRecord::service_name, "TEXT NOT NULL"},
    {"service_price_kes", "servicePriceKES", &TBookingRecord::service_price_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"booking_date", "bookingDate", &TBookingRecord::booking_date, "TEXT NOT NULL"},
    {"booking_time", "bookingTime", &TBookingRecord::booking_time, "TEXT NOT NULL"},
    {"chair_station", "chairStation", &TBookingRecord::chair_station,
     "TEXT NOT NULL DEFAULT 'Chair 1'"},
    {"notes", "notes", &TBookingRecord::notes, "TEXT NOT NULL DEFAULT ''"},
    {"status", "status", &TBookingRecord::status, "TEXT NOT NULL DEFAULT 'BOOKED'"},
    {"sale_receipt_no", "saleReceiptNo", &TBookingRecord::sale_receipt_no,
     "TEXT NOT NULL DEFAULT ''"},
    {"created_at", nullptr, &TBookingRecord::created_at, "TEXT NOT NULL"},
    {"customer_id", "customerId", &TBookingRecord::customer_id, "TEXT NOT NULL DEFAULT ''"},
};
// Bookings are published whole, apart from created_at.
inline constexpr TTableMap<TBookingRecord> kBookingTable{"bookings", kBookingColumns};

// The line items, the booking, service and product ids and the notes stay out of the snapshot
// (the receipt route gives the whole sale).
inline constexpr TColumn<TSalonSaleRecord> kSaleColumns[] = {
    {"id", "id", &TSalonSaleRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"receipt_no", "receiptNo", &TSalonSaleRecord::receipt_no, "TEXT NOT NULL UNIQUE"},
    {"sale_date", "saleDate", &TSalonSaleRecord::sale_date, "TEXT NOT NULL"},
    {"client_name", "clientName", &TSalonSaleRecord::client_name, "TEXT NOT NULL"},
    {"client_phone", "clientPhone", &TSalonSaleRecord::client_phone, "TEXT NOT NULL DEFAULT ''"},
    {"stylist_id", "stylistId", &TSalonSaleRecord::stylist_id, "INTEGER NOT NULL DEFAULT 0"},
    {"stylist_name", "stylistName", &TSalonSaleRecord::stylist_name, "TEXT NOT NULL"},
    {"booking_id", nullptr, &TSalonSaleRecord::booking_id, "INTEGER NOT NULL DEFAULT 0"},
    {"service_id", nullptr, &TSalonSaleRecord::service_id, "INTEGER NOT NULL DEFAULT 0"},
    {"service_name", "serviceName", &TSalonSaleRecord::service_name, "TEXT NOT NULL DEFAULT ''"},
    {"service_category", "serviceCategory", &TSalonSaleRecord::service_category,
     "TEXT NOT NULL DEFAULT 'Hair Styling'"},
    {"service_amount_kes", "serviceAmountKES", &TSalonSaleRecord::service_amount_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"product_id", nullptr, &TSalonSaleRecord::product_id, "INTEGER NOT NULL DEFAULT 0"},
    {"product_name", "productName", &TSalonSaleRecord::product_name, "TEXT NOT NULL DEFAULT ''"},
    {"product_qty", "productQty", &TSalonSaleRecord::product_qty, "REAL NOT NULL DEFAULT 0"},
    {"product_amount_kes", "productAmountKES", &TSalonSaleRecord::product_amount_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"items_json", nullptr, &TSalonSaleRecord::items_json, "TEXT NOT NULL DEFAULT '[]'"},
    {"total_amount_kes", "totalAmountKES", &TSalonSaleRecord::total_amount_kes, "REAL NOT NULL"},
    {"commission_pct", "commissionPct", &TSalonSaleRecord::commission_pct,
     "REAL NOT NULL DEFAULT 40.0"},
    {"commission_kes", "commissionKES", &TSalonSaleRecord::commission_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"payment_method", "paymentMethod", &TSalonSaleRecord::payment_method, "TEXT NOT NULL"},
    {"mpesa_amount_kes", "mpesaAmountKES", &TSalonSaleRecord::mpesa_amount_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"cash_amount_kes", "cashAmountKES", &TSalonSaleRecord::cash_amount_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"card_amount_kes", "cardAmountKES", &TSalonSaleRecord::card_amount_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"mpesa_ref", "mpesaRef", &TSalonSaleRecord::mpesa_ref, "TEXT NOT NULL DEFAULT ''"},
    {"change_given_kes", "changeGivenKES", &TSalonSaleRecord::change_given_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"notes", nullptr, &TSalonSaleRecord::notes, "TEXT NOT NULL DEFAULT ''"},
    {"created_at", "createdAt", &TSalonSaleRecord::created_at, "TEXT NOT NULL"},
    {"customer_id", "customerId", &TSalonSaleRecord::customer_id, "TEXT NOT NULL DEFAULT ''"},
    {"mpesa_verified", "mpesaVerified", &TSalonSaleRecord::mpesa_verified,
     "INTEGER NOT NULL DEFAULT 0"},
    {"discount_kes", "discountKES", &TSalonSaleRecord::discount_kes, "REAL NOT NULL DEFAULT 0"},
    {"discount_reason", nullptr, &TSalonSaleRecord::discount_reason, "TEXT NOT NULL DEFAULT ''"},
    {"tips_kes", "tipsKES", &TSalonSaleRecord::tips_kes, "REAL NOT NULL DEFAULT 0"},
};
// Money is held in REAL columns in KES. total_amount_kes and payment_method have no default, so
// each insert must supply them. The per-method amounts, mpesa_ref and change_given_kes are
// separate columns that default to 0 or ''. commission_pct defaults to 40.0, the same figure as
// the settings and stylist columns. discount_reason, like the other entries with a nullptr JSON
// name, is stored but not published.
inline constexpr TTableMap<TSalonSaleRecord> kSaleTable{"sales", kSaleColumns};

// stylist_id references stylists(id), so a payout must name a stylist row that exists. voucher_no
// is UNIQUE, so a voucher number can be used once. earned_snapshot_kes and paid_before_kes are
// stored but kept out of the snapshot, while balance_after_kes is published.
inline constexpr TColumn<TCommissionPayoutRecord> kPayoutColumns[] = {
    {"id", "id", &TCommissionPayoutRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"voucher_no", "voucherNo", &TCommissionPayoutRecord::voucher_no, "TEXT NOT NULL UNIQUE"},
    {"payout_date", "payoutDate", &TCommissionPayoutRecord::payout_date, "TEXT NOT NULL"},
    {"stylist_id", "stylistId", &TCommissionPayoutRecord::stylist_id,
     "INTEGER NOT NULL REFERENCES stylists(id)"},
    {"stylist_name", "stylistName", &TCommissionPayoutRecord::stylist_name, "TEXT NOT NULL"},
    {"amount_kes", "amountKES", &TCommissionPayoutRecord::amount_kes, "REAL NOT NULL"},
    {"payment_method", "paymentMethod", &TCommissionPayoutRecord::payment_method,
     "TEXT NOT NULL DEFAULT 'Cash'"},
    {"payment_ref", "paymentRef", &TCommissionPayoutRecord::payment_ref,
     "TEXT NOT NULL DEFAULT ''"},
    {"earned_snapshot_kes", nullptr, &TCommissionPayoutRecord::earned_snapshot_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"paid_before_kes", nullptr, &TCommissionPayoutRecord::paid_before_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"balance_after_kes", "balanceAfterKES", &TCommissionPayoutRecord::balance_after_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"notes", "notes", &TCommissionPayoutRecord::notes, "TEXT NOT NULL DEFAULT ''"},
    {"created_at", "createdAt", &TCommissionPayoutRecord::created_at, "TEXT NOT NULL"},
    {"tips_kes", "tipsKES", &TCommissionPayoutRecord::tips_kes, "REAL NOT NULL DEFAULT 0"},
};
// tips_kes comes last, so it is the last column of the payouts table.
inline constexpr TTableMap<TCommissionPayoutRecord> kPayoutTable{"commission_payouts",
                                                                 kPayoutColumns};

// The customers route's nine members come first, in its order; the consent flags follow.
inline constexpr TColumn<TCustomerRecord> kCustomerColumns[] = {
    {"customer_id", "id", &TCustomerRecord::id, "TEXT PRIMARY KEY NOT NULL"},
    {"name", "name", &TCustomerRecord::name, "TEXT NOT NULL"},
    {"phone", "phone", &TCustomerRecord::phone, "TEXT NOT NULL DEFAULT ''"},
    {"email", "email", &TCustomerRecord::email, "TEXT NOT NULL DEFAULT ''"},
    {"kra_pin", "kraPin", &TCustomerRecord::kra_pin, "TEXT NOT NULL DEFAULT ''"},
    {"address", "address", &TCustomerRecord::address, "TEXT NOT NULL DEFAULT ''"},
    {"nfc_tag", "nfcTag", &TCustomerRecord::nfc_tag, "TEXT NOT NULL DEFAULT ''"},
    {"notes", "notes", &TCustomerRecord::notes, "TEXT NOT NULL DEFAULT ''"},
    {"updated_at", "updatedAt", &TCustomerRecord::updated_at, "TEXT NOT NULL DEFAULT ''"},
    {"consent_reminders", "consentReminders", &TCustomerRecord::consent_reminders,
     "INTEGER NOT NULL DEFAULT 0"},
    {"consent_marketing", "consentMarketing", &TCustomerRecord::consent_marketing,
     "INTEGER NOT NULL DEFAULT 0"},
    {"later_members", nullptr, &TCustomerRecord::later_members, "TEXT NOT NULL DEFAULT '{}'"},
    {"saved_order", nullptr, &TCustomerRecord::saved_order, "INTEGER NOT NULL DEFAULT 0"},
    {"phone_digits", nullptr, &TCustomerRecord::phone_digits, "TEXT NOT NULL DEFAULT ''"},
};
// The key is the TEXT column customer_id, published as "id". SQLite does not assign it as it does
// the AUTOINCREMENT keys of the other tables, so every insert has to give it. Both consent flags
// default to 0, meaning off until set. later_members (default '{}'), saved_order and phone_digits
// are stored only, with no JSON name.
inline constexpr TTableMap<TCustomerRecord> kCustomerTable{"customers", kCustomerColumns};

// customer_id is TEXT NOT NULL without a REFERENCES clause, so a note is tied to a customer only
// by that value, which the snapshot leaves out. noted_at is published as "at" and note_text as
// "text".
inline constexpr TColumn<TClientNoteRecord> kClientNoteColumns[] = {
    {"id", "id", &TClientNoteRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"customer_id", nullptr, &TClientNoteRecord::customer_id, "TEXT NOT NULL"},
    {"noted_at", "at", &TClientNoteRecord::at, "TEXT NOT NULL"},
    {"author", "author", &TClientNoteRecord::author, "TEXT NOT NULL DEFAULT ''"},
    {"note_text", "text", &TClientNoteRecord::text, "TEXT NOT NULL"},
};
inline constexpr TTableMap<TClientNoteRecord> kClientNoteTable{"client_notes", kClientNoteColumns};

// code is the primary key, so the same code can be confirmed only once; a second insert fails.
// None of the four columns has a default, so each insert gives all of them.
inline constexpr TColumn<TConfirmedPayment> kConfirmedPaymentColumns[] = {
    {"code", "code", &TConfirmedPayment::code, "TEXT PRIMARY KEY NOT NULL"},
    {"reference", "reference", &TConfirmedPayment::reference, "TEXT NOT NULL"},
    {"amount_kes", "amountKES", &TConfirmedPayment::amount_kes, "REAL NOT NULL"},
    {"confirmed_at", "confirmedAt", &TConfirmedPayment::confirmed_at, "TEXT NOT NULL"},
};
inline constexpr TTableMap<TConfirmedPayment> kConfirmedPaymentTable{"confirmed_payments",
                                                                     kConfirmedPaymentColumns};

// sale_id references sales(id), so a credit note needs the sale it refunds. credit_note_no is
// UNIQUE. restock defaults to 1, so a refund restocks unless told otherwise. lines_json defaults
// to '[]' and stays out of the snapshot. The service, product and commission amounts default to 0.
inline constexpr TColumn<TCreditNoteRecord> kCreditNoteColumns[] = {
    {"id", "id", &TCreditNoteRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"credit_note_no", "creditNoteNo", &TCreditNoteRecord::credit_note_no, "TEXT NOT NULL UNIQUE"},
    {"refund_date", "refundDate", &TCreditNoteRecord::refund_date, "TEXT NOT NULL"},
    {"sale_id", "saleId", &TCreditNoteRecord::sale_id, "INTEGER NOT NULL REFERENCES sales(id)"},
    {"receipt_no", "receiptNo", &TCreditNoteRecord::receipt_no, "TEXT NOT NULL"},
    {"client_name", "clientName", &TCreditNoteRecord::client_name, "TEXT NOT NULL DEFAULT ''"},
    {"stylist_id", "stylistId", &TCreditNoteRecord::stylist_id, "INTEGER NOT NULL DEFAULT 0"},
    {"stylist_name", "stylistName", &TCreditNoteRecord::stylist_name, "TEXT NOT NULL DEFAULT ''"},
    {"method", "method", &TCreditNoteRecord::method, "TEXT NOT NULL"},
    {"mpesa_ref", "mpesaRef", &TCreditNoteRecord::mpesa_ref, "TEXT NOT NULL DEFAULT ''"},
    {"amount_kes", "amountKES", &TCreditNoteRecord::amount_kes, "REAL NOT NULL"},
    {"service_amount_kes", "serviceAmountKES", &TCreditNoteRecord::service_amount_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"product_amount_kes", "productAmountKES", &TCreditNoteRecord::product_amount_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"commission_reversed_kes", "commissionReversedKES",
     &TCreditNoteRecord::commission_reversed_kes, "REAL NOT NULL DEFAULT 0"},
    {"restock", "restock", &TCreditNoteRecord::restock, "INTEGER NOT NULL DEFAULT 1"},
    {"reason", "reason", &TCreditNoteRecord::reason, "TEXT NOT NULL"},
    {"lines_json", nullptr, &TCreditNoteRecord::lines_json, "TEXT NOT NULL DEFAULT '[]'"},
    {"author", "author", &TCreditNoteRecord::author, "TEXT NOT NULL DEFAULT ''"},
    {"created_at", "createdAt", &TCreditNoteRecord::created_at, "TEXT NOT NULL"},
};
inline constexpr TTableMap<TCreditNoteRecord> kCreditNoteTable{"credit_notes", kCreditNoteColumns};

// Only stylist_id references another table. sale_id and payout_id default to 0 and document_no to
// '', so an entry may point at a sale, a payout, both or neither. kind and amount_kes have no
// default. entry_date is published as "date".
inline constexpr TColumn<TStylistLedgerEntry> kStylistLedgerColumns[] = {
    {"id", "id", &TStylistLedgerEntry::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"stylist_id", "stylistId", &TStylistLedgerEntry::stylist_id,
     "INTEGER NOT NULL REFERENCES stylists(id)"},
    {"entry_date", "date", &TStylistLedgerEntry::entry_date, "TEXT NOT NULL"},
    {"kind", "kind", &TStylistLedgerEntry::kind, "TEXT NOT NULL"},
    {"amount_kes", "amountKES", &TStylistLedgerEntry::amount_kes, "REAL NOT NULL"},
    {"sale_id", "saleId", &TStylistLedgerEntry::sale_id, "INTEGER NOT NULL DEFAULT 0"},
    {"document_no", "documentNo", &TStylistLedgerEntry::document_no, "TEXT NOT NULL DEFAULT ''"},
    {"payout_id", "payoutId", &TStylistLedgerEntry::payout_id, "INTEGER NOT NULL DEFAULT 0"},
    {"created_at", "createdAt", &TStylistLedgerEntry::created_at, "TEXT NOT NULL"},
};
inline constexpr TTableMap<TStylistLedgerEntry> kStylistLedgerTable{"stylist_ledger",
                                                                    kStylistLedgerColumns};

// sale_id references sales(id), and receipt_no repeats the sale's number on each row. line_index
// defaults to -1 and line_name to '' when a change names no line. catalogue_price_kes and
// charged_price_kes keep both prices side by side. reason has no default, so each change must give
// one.
inline constexpr TColumn<TPriceChangeRecord> kPriceChangeColumns[] = {
    {"id", "id", &TPriceChangeRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"sale_id", "saleId", &TPriceChangeRecord::sale_id, "INTEGER NOT NULL REFERENCES sales(id)"},
    {"receipt_no", "receiptNo", &TPriceChangeRecord::receipt_no, "TEXT NOT NULL"},
    {"change_date", "date", &TPriceChangeRecord::change_date, "TEXT NOT NULL"},
    {"changed_at", "at", &TPriceChangeRecord::changed_at, "TEXT NOT NULL"},
    {"author", "author", &TPriceChangeRecord::author, "TEXT NOT NULL DEFAULT ''"},
    {"line_index", "lineIndex", &TPriceChangeRecord::line_index, "INTEGER NOT NULL DEFAULT -1"},
    {"line_name", "line", &TPriceChangeRecord::line_name, "TEXT NOT NULL DEFAULT ''"},
    {"catalogue_price_kes", "cataloguePriceKES", &TPriceChangeRecord::catalogue_price_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"charged_price_kes", "chargedPriceKES", &TPriceChangeRecord::charged_price_kes,
     "REAL NOT NULL DEFAULT 0"},
    {"reason", "reason", &TPriceChangeRecord::reason, "TEXT NOT NULL"},
};
inline constexpr TTableMap<TPriceChangeRecord> kPriceChangeTable{"price_changes",
                                                                 kPriceChangeColumns};

// queue_no is UNIQUE and status defaults to 'WAITING'. The walk-in code reads only WAITING rows
// for the queue and sets SEATED when it books one. service_names holds the chosen services joined
// by " + ", and length_mins holds their summed minutes. first_service_id is stored for seating but
// not published.
inline constexpr TColumn<TWalkInRecord> kWalkInColumns[] = {
    {"id", "id", &TWalkInRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"queue_no", "queueNo", &TWalkInRecord::queue_no, "TEXT NOT NULL UNIQUE"},
    {"client_name", "name", &TWalkInRecord::client_name, "TEXT NOT NULL"},
    {"client_phone", "phone", &TWalkInRecord::client_phone, "TEXT NOT NULL DEFAULT ''"},
    {"customer_id", "customerId", &TWalkInRecord::customer_id, "TEXT NOT NULL DEFAULT ''"},
    {"stylist_id", "stylistId", &TWalkInRecord::stylist_id, "INTEGER NOT NULL DEFAULT 0"},
    {"stylist_name", "stylist", &TWalkInRecord::stylist_name, "TEXT NOT NULL DEFAULT ''"},
    {"first_service_id", nullptr, &TWalkInRecord::first_service_id, "INTEGER NOT NULL DEFAULT 0"},
    {"service_names", "services", &TWalkInRecord::service_names, "TEXT NOT NULL DEFAULT ''"},
    {"length_mins", "lengthMins", &TWalkInRecord::length_mins, "INTEGER NOT NULL DEFAULT 0"},
    {"joined_at", "joinedAt", &TWalkInRecord::joined_at, "TEXT NOT NULL"},
    {"status", "status", &TWalkInRecord::status, "TEXT NOT NULL DEFAULT 'WAITING'"},
    {"booking_no", "bookingNo", &TWalkInRecord::booking_no, "TEXT NOT NULL DEFAULT ''"},
};
// JSON names here differ from the column names ("name", "phone", "stylist", "services").
inline constexpr TTableMap<TWalkInRecord> kWalkInTable{"walk_ins", kWalkInColumns};

}  // namespace tavora
