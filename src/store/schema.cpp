#include "store/schema.h"

#include "store/table_maps.h"

namespace tavora {

const char* const kConnectionPragmas =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; "
    "PRAGMA cache_size=-8000; PRAGMA mmap_size=33554432; PRAGMA busy_timeout=5000; "
    "PRAGMA foreign_keys=ON;";

namespace {

// The 17 values line up one-for-one with the 17 listed columns. They are the beauty_salon preset's
// values, except the tagline, which is left empty here and filled by kSeedSample.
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

void CreateMissingTables(SQLite::Database& db) {
  // Every CREATE string is built before the first one runs. An exec that throws stops the loop,
  // and the caller's transaction then decides what is kept.
  for (const std::string& sql :
       {CreateTableSql(kSettingsTable), CreateTableSql(kStylistTable),
        CreateTableSql(kServiceTable), CreateTableSql(kProductTable),
        CreateTableSql(kBookingTable), CreateTableSql(kSaleTable), CreateTableSql(kPayoutTable),
        CreateTableSql(kCustomerTable), CreateTableSql(kClientNoteTable),
        CreateTableSql(kConfirmedPaymentTable), CreateTableSql(kCreditNoteTable),
        CreateTableSql(kStylistLedgerTable), CreateTableSql(kPriceChangeTable),
        CreateTableSql(kWalkInTable)})
    db.exec(sql);
}

void SeedSettings(SQLite::Database& db) {
  // This counts rows rather than looking for id 1, so any existing row, whatever its id, skips the
  // seed.
  SQLite::Statement count(db, "SELECT COUNT(*) AS cnt FROM settings;");
  count.executeStep();
  if (count.getColumn("cnt").getInt64() != 0) return;
  // The insert and the update commit together. If either throws, the uncommitted transaction rolls
  // back and no half-filled row is left.
  SQLite::Transaction tx(db);
  db.exec(kSeedInsert);
  db.exec(kSeedSample);
  tx.commit();
}

}  // namespace tavora
