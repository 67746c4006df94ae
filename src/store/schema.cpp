#include "store/schema.h"

namespace tavora {

const char* const kConnectionPragmas =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; "
    "PRAGMA cache_size=-8000; PRAGMA mmap_size=33554432; PRAGMA busy_timeout=5000; "
    "PRAGMA foreign_keys=ON;";

namespace {

const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS settings ("
    "id INTEGER PRIMARY KEY CHECK (id = 1),"
    "salon_name TEXT NOT NULL,"
    "preset_type TEXT NOT NULL,"
    "tagline TEXT NOT NULL,"
    "address_line TEXT NOT NULL,"
    "phone_email TEXT NOT NULL,"
    "kra_pin TEXT NOT NULL,"
    "mpesa_info TEXT NOT NULL,"
    "default_commission_pct REAL NOT NULL DEFAULT 40.0,"
    "chair_label TEXT NOT NULL,"
    "staff_label TEXT NOT NULL,"
    "receipt_footer TEXT NOT NULL,"
    "logo_data_uri TEXT NOT NULL,"
    "brand_color TEXT NOT NULL,"
    "sign1_title TEXT NOT NULL,"
    "sign2_title TEXT NOT NULL,"
    "sign3_title TEXT NOT NULL);",

    "CREATE TABLE IF NOT EXISTS stylists ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "stylist_name TEXT NOT NULL,"
    "phone TEXT NOT NULL DEFAULT '',"
    "specialty TEXT NOT NULL DEFAULT 'Hair & Beauty',"
    "chair_no TEXT NOT NULL DEFAULT 'Chair 1',"
    "commission_pct REAL NOT NULL DEFAULT 40.0,"
    "active INTEGER NOT NULL DEFAULT 1,"
    "created_at TEXT NOT NULL);",

    "CREATE TABLE IF NOT EXISTS services ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "service_code TEXT NOT NULL UNIQUE,"
    "service_name TEXT NOT NULL,"
    "category TEXT NOT NULL,"
    "price_kes REAL NOT NULL DEFAULT 0,"
    "duration_mins INTEGER NOT NULL DEFAULT 45,"
    "active INTEGER NOT NULL DEFAULT 1,"
    "created_at TEXT NOT NULL);",

    "CREATE TABLE IF NOT EXISTS products ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "sku TEXT NOT NULL UNIQUE,"
    "product_name TEXT NOT NULL,"
    "category TEXT NOT NULL,"
    "buying_cost_kes REAL NOT NULL DEFAULT 0,"
    "selling_price_kes REAL NOT NULL DEFAULT 0,"
    "stock_qty REAL NOT NULL DEFAULT 0,"
    "reorder_level REAL NOT NULL DEFAULT 5,"
    "sold_qty REAL NOT NULL DEFAULT 0,"
    "created_at TEXT NOT NULL);",

    "CREATE TABLE IF NOT EXISTS bookings ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "booking_no TEXT NOT NULL UNIQUE,"
    "client_name TEXT NOT NULL,"
    "client_phone TEXT NOT NULL DEFAULT '',"
    "stylist_id INTEGER NOT NULL DEFAULT 0,"
    "stylist_name TEXT NOT NULL,"
    "service_id INTEGER NOT NULL DEFAULT 0,"
    "service_name TEXT NOT NULL,"
    "service_price_kes REAL NOT NULL DEFAULT 0,"
    "booking_date TEXT NOT NULL,"
    "booking_time TEXT NOT NULL,"
    "chair_station TEXT NOT NULL DEFAULT 'Chair 1',"
    "notes TEXT NOT NULL DEFAULT '',"
    "status TEXT NOT NULL DEFAULT 'BOOKED',"
    "sale_receipt_no TEXT NOT NULL DEFAULT '',"
    "created_at TEXT NOT NULL);",

    "CREATE TABLE IF NOT EXISTS sales ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "receipt_no TEXT NOT NULL UNIQUE,"
    "sale_date TEXT NOT NULL,"
    "client_name TEXT NOT NULL,"
    "client_phone TEXT NOT NULL DEFAULT '',"
    "stylist_id INTEGER NOT NULL DEFAULT 0,"
    "stylist_name TEXT NOT NULL,"
    "booking_id INTEGER NOT NULL DEFAULT 0,"
    "service_id INTEGER NOT NULL DEFAULT 0,"
    "service_name TEXT NOT NULL DEFAULT '',"
    "service_category TEXT NOT NULL DEFAULT 'Hair Styling',"
    "service_amount_kes REAL NOT NULL DEFAULT 0,"
    "product_id INTEGER NOT NULL DEFAULT 0,"
    "product_name TEXT NOT NULL DEFAULT '',"
    "product_qty REAL NOT NULL DEFAULT 0,"
    "product_amount_kes REAL NOT NULL DEFAULT 0,"
    "items_json TEXT NOT NULL DEFAULT '[]',"
    "total_amount_kes REAL NOT NULL,"
    "commission_pct REAL NOT NULL DEFAULT 40.0,"
    "commission_kes REAL NOT NULL DEFAULT 0,"
    "payment_method TEXT NOT NULL,"
    "mpesa_amount_kes REAL NOT NULL DEFAULT 0,"
    "cash_amount_kes REAL NOT NULL DEFAULT 0,"
    "card_amount_kes REAL NOT NULL DEFAULT 0,"
    "mpesa_ref TEXT NOT NULL DEFAULT '',"
    "change_given_kes REAL NOT NULL DEFAULT 0,"
    "notes TEXT NOT NULL DEFAULT '',"
    "created_at TEXT NOT NULL);",

    "CREATE TABLE IF NOT EXISTS commission_payouts ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "voucher_no TEXT NOT NULL UNIQUE,"
    "payout_date TEXT NOT NULL,"
    "stylist_id INTEGER NOT NULL REFERENCES stylists(id),"
    "stylist_name TEXT NOT NULL,"
    "amount_kes REAL NOT NULL,"
    "payment_method TEXT NOT NULL DEFAULT 'Cash',"
    "payment_ref TEXT NOT NULL DEFAULT '',"
    "earned_snapshot_kes REAL NOT NULL DEFAULT 0,"
    "paid_before_kes REAL NOT NULL DEFAULT 0,"
    "balance_after_kes REAL NOT NULL DEFAULT 0,"
    "notes TEXT NOT NULL DEFAULT '',"
    "created_at TEXT NOT NULL);",
};

const char* const kSeedInsert =
    "INSERT INTO settings (id, salon_name, preset_type, tagline, address_line, phone_email, "
    "kra_pin, mpesa_info, default_commission_pct, chair_label, staff_label, receipt_footer, "
    "logo_data_uri, brand_color, sign1_title, sign2_title, sign3_title) VALUES (1, "
    "'Tavora Salon: Barber & Spa', 'beauty_salon', '', '', '', '', '', 40.0, 'Styling Chair', "
    "'Stylist / Barber', '', '', '#db2777', 'Lead Stylist', 'Front Desk Cashier', "
    "'Salon Manager');";

// The sample shop details a new installation starts with (placeholders the owner replaces).
const char* const kSeedSample =
    "UPDATE settings SET "
    "tagline = 'Hair Styling, Braiding, Barbering, Nails & Spa Treatments', "
    "address_line = '1 Sample Avenue, Ground Floor, Nairobi, Kenya', "
    "phone_email = '+254 700 000 000 | bookings@example.com', "
    "kra_pin = 'PIN: P000000000A', "
    "mpesa_info = 'M-Pesa Buy Goods Till: 000000', "
    "default_commission_pct = 40, "
    "receipt_footer = 'Thank you for visiting \xE2\x80\x94 Look great, feel renewed!' "
    "WHERE id = 1;";

}  // namespace

void CreateSchema(SQLite::Database& db) {
  SQLite::Transaction tx(db);
  for (const char* sql : kTables) db.exec(sql);
  tx.commit();
}

void SeedSettings(SQLite::Database& db) {
  SQLite::Statement count(db, "SELECT COUNT(*) AS cnt FROM settings;");
  count.executeStep();
  if (count.getColumn("cnt").getInt64() != 0) return;
  SQLite::Transaction tx(db);
  db.exec(kSeedInsert);
  db.exec(kSeedSample);
  tx.commit();
}

}  // namespace tavora
