// The running totals against the plain queries they replace, after every kind of write that
// can change them: checkouts, sales, ledger entries and bookings added in a write transaction, a
// rolled-back write, a write by another connection (another process), a write outside any
// transaction and a voucher taking ledger entries in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <random>

#include "common/money.h"
#include "store/kpis.h"
#include "store/salon_db.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddBooking;
using testing::AddStylist;
using testing::MustSell;
using testing::TTempAppFolder;

// The figures the dashboard shows, as one comparable value.
struct TFigures {
  // Eight entries in a fixed order: the sale count as a double, then total, service, retail,
  // commission, M-Pesa, cash and card sums. Both builders must fill the same positions, or
  // operator== compares unlike figures.
  std::vector<double> totals;  // sales count, then the rounded sums
  // Keyed by stylist id. Each vector holds the sale count, service revenue and commission earned,
  // in that order.
  std::map<int, std::vector<double>> stylists;
  std::map<std::string, double> categories;
  int clients = 0;
  // The defaulted equality compares every member, so a drift in a single stylist or category fails
  // the assertion.
  bool operator==(const TFigures&) const = default;
};

// gtest uses PrintTo to show a TFigures when ASSERT_EQ fails. Only the headline figures are
// printed, so a mismatch in stylists or categories prints the same text on both sides.
void PrintTo(const TFigures& f, std::ostream* os) {
  *os << "sales " << f.totals[0] << " revenue " << f.totals[1] << " clients " << f.clients;
}

// Repacks the KPI struct into the comparison shape. Category amounts are rounded here; the other
// sums are taken exactly as LoadKpis returns them.
TFigures FromKpis(const TSalonKpis& k) {
  TFigures f;
  f.totals = {double(k.sales_count),      k.total_revenue_kes, k.service_revenue_kes,
              k.retail_revenue_kes,       k.total_commission_earned_kes,
              k.mpesa_total_kes,          k.cash_total_kes,    k.card_total_kes};
  for (const auto& [id, s] : k.stylist_sales)
    f.stylists[id] = {double(s.sales_count), s.service_revenue_kes, s.earned_commission_kes};
  for (const auto& [name, amount] : k.category_service_revenue) f.categories[name] = RoundMoney(amount);
  f.clients = k.clients_count;
  return f;
}

// The same figures straight from the tables, the way the dashboard used to read them.
TFigures FromPlainQueries(SQLite::Database& db) {
  TFigures f;
  SQLite::Statement totals(
      db, "SELECT COUNT(*), COALESCE(SUM(total_amount_kes), 0), COALESCE(SUM(service_amount_kes), "
          "0), COALESCE(SUM(product_amount_kes), 0), COALESCE(SUM(commission_kes), 0), "
          "COALESCE(SUM(mpesa_amount_kes), 0), COALESCE(SUM(CASE WHEN cash_amount_kes > "
          "change_given_kes THEN cash_amount_kes - change_given_kes ELSE 0 END), 0), "
          "COALESCE(SUM(card_amount_kes), 0) FROM sales;");
  // Shares and reversals in the ledger are commission; tips are not.
  std::map<int, double> ledger;
  // Sum of the non-tip ledger amounts over all stylists, added to the sales commission to give the
  // overall commission figure.
  double ledger_total = 0;
  SQLite::Statement entries(db, "SELECT stylist_id, SUM(amount_kes) FROM stylist_ledger WHERE "
                                "kind <> 'tip' GROUP BY stylist_id;");
  // Reversals are stored as negative amounts (see InsertLedgerEntry), so plain summing nets them
  // out of both the per-stylist and the overall figure.
  while (entries.executeStep()) {
    ledger[entries.getColumn(0).getInt()] = entries.getColumn(1).getDouble();
    ledger_total += entries.getColumn(1).getDouble();
  }
  // An aggregate with no GROUP BY returns exactly one row, even on an empty table, so one step is
  // enough. COALESCE turns the empty sums into 0.
  totals.executeStep();
  f.totals.push_back(totals.getColumn(0).getInt());
  // Columns 1 to 7 are money and are rounded to the cent; the count in column 0 is kept as is.
  for (int c = 1; c < 8; ++c) f.totals.push_back(RoundMoney(totals.getColumn(c).getDouble()));
  // Replaces the commission slot with sales commission plus ledger, rounding once after adding.
  // For example, 10.004 + 0.004 = 10.008 gives 10.01, while rounding each part first would give
  // 10.00.
  f.totals[4] = RoundMoney(totals.getColumn(4).getDouble() + ledger_total);
  SQLite::Statement stylists(db, "SELECT stylist_id, COUNT(*), SUM(service_amount_kes), "
                                 "SUM(commission_kes) FROM sales GROUP BY stylist_id;");
  // Per-stylist commission is left unrounded here because ledger amounts are added to it before it
  // is rounded below.
  while (stylists.executeStep())
    f.stylists[stylists.getColumn(0).getInt()] = {double(stylists.getColumn(1).getInt()),
                                                  RoundMoney(stylists.getColumn(2).getDouble()),
                                                  stylists.getColumn(3).getDouble()};
  // A stylist with ledger entries but no sales gets a new entry through operator[]. resize(3)
  // gives them zero count and zero service revenue; for stylists already present it changes
  // nothing.
  for (const auto& [id, amount] : ledger) {
    std::vector<double>& stylist = f.stylists[id];
    stylist.resize(3);
    stylist[2] += amount;
  }
  for (auto& [id, stylist] : f.stylists) stylist[2] = RoundMoney(stylist[2]);
  // HAVING s > 0 leaves out categories whose service sum is not positive. A blank category name
  // still counts when its sum is positive.
  SQLite::Statement categories(db, "SELECT service_category, SUM(service_amount_kes) AS s FROM "
                                   "sales GROUP BY service_category HAVING s > 0;");
  while (categories.executeStep())
    f.categories[categories.getColumn(0).getString()] =
        RoundMoney(categories.getColumn(1).getDouble());
  // A client is the phone when it is non-empty, otherwise the name, trimmed and lower-cased. UNION
  // removes duplicates across sales and bookings, and rows with a blank name are not counted. So "
  // wanjiku " and "WANJIKU" with no phone count once, and "0711000001" and " 0711000001" are one
  // client.
  SQLite::Statement clients(
      db, "SELECT COUNT(*) FROM (SELECT LOWER(TRIM(COALESCE(NULLIF(client_phone, ''), "
          "client_name))) FROM sales WHERE TRIM(client_name) <> '' UNION SELECT "
          "LOWER(TRIM(COALESCE(NULLIF(client_phone, ''), client_name))) FROM bookings WHERE "
          "TRIM(client_name) <> '');");
  clients.executeStep();
  f.clients = clients.getColumn(0).getInt();
  return f;
}

// The fixture owns a temporary folder, a store opened on it and a seeded generator, so each test
// starts on a fresh database.
class RunningTotalsTest : public ::testing::Test {
 protected:
  // Names and phones that are the same client only after trimming and lower-casing.
  std::string Name() { return Pick({"Wanjiku", " wanjiku ", "WANJIKU", "Otieno", "", "  ", "Ann"}); }
  // The empty phone appears twice, so about two picks in five fall back to the name as the client
  // key.
  std::string Phone() { return Pick({"", "", "0711000001", " 0711000001", "0722000002"}); }
  std::string Category() { return Pick({"Braiding", "Nails", "Spa & Massage", ""}); }
  // Draws a whole number of cents below max_shillings * 100, giving 0.00 to max_shillings - 0.01.
  // For example, max 500 and a draw of 12345 give 123.45.
  double Amount(int max_shillings) { return RoundMoney((rng_() % (max_shillings * 100)) / 100.0); }

  // Picks by index modulo the list size; the list must not be empty.
  std::string Pick(std::initializer_list<const char*> choices) {
    return *(choices.begin() + rng_() % choices.size());
  }

  // Writes a sale row with raw SQL, bypassing the store's sale path. The running totals must
  // therefore pick up changes they did not make themselves. The total is computed in SQL as :srv +
  // :prd.
  void InsertSale(SQLite::Database& db) {
    SQLite::Statement insert(
        db, "INSERT INTO sales (receipt_no, sale_date, client_name, client_phone, stylist_id, "
            "stylist_name, service_category, service_amount_kes, product_amount_kes, "
            "total_amount_kes, commission_kes, payment_method, mpesa_amount_kes, cash_amount_kes, "
            "change_given_kes, card_amount_kes, created_at) VALUES (:r, '2024-05-01', :n, :p, "
            ":s, 'S', :c, :srv, :prd, :srv + :prd, :com, 'Split', :mp, :cash, :chg, :card, 'x');");
    const double service = Amount(3000), product = Amount(500);
    // Receipts are numbered RAW-1, RAW-2 and so on, counted per fixture, so each raw insert gets a
    // distinct receipt number.
    insert.bind(":r", "RAW-" + std::to_string(++receipts_));
    insert.bind(":n", Name());
    insert.bind(":p", Phone());
    // May pick the entry at index 0, so some raw sales carry stylist id 0.
    insert.bind(":s", stylists_[rng_() % stylists_.size()]);
    insert.bind(":c", Category());
    insert.bind(":srv", service);
    insert.bind(":prd", product);
    // Commission is 35% of service, rounded. For example, 1000.00 gives 350.00.
    insert.bind(":com", RoundMoney(service * 0.35));
    insert.bind(":mp", Amount(2000));
    insert.bind(":cash", Amount(2000));
    // Change is drawn independently of cash and can exceed it; the plain query counts such rows as
    // zero cash.
    insert.bind(":chg", Amount(1000));
    insert.bind(":card", Amount(2000));
    insert.exec();
    // Roughly half of raw sales also add a ledger entry, but only when a real stylist exists
    // beyond index 0.
    if (stylists_.size() > 1 && rng_() % 2 == 0) InsertLedgerEntry(db);
  }

  // A share, a tip or a refund's reversal for one of the stylists.
  void InsertLedgerEntry(SQLite::Database& db) {
    SQLite::Statement insert(db, "INSERT INTO stylist_ledger (stylist_id, entry_date, kind, "
                                 "amount_kes, created_at) VALUES (:s, '2024-05-01', :k, :a, 'x');");
    const std::string kind = Pick({"share", "tip", "reversal"});
    // Skips index 0, so entries only go to stylists made by AddStylist. This needs at least two
    // entries in stylists_, or the modulo is by zero; the caller checks that.
    insert.bind(":s", stylists_[1 + rng_() % (stylists_.size() - 1)]);
    insert.bind(":k", kind);
    insert.bind(":a", kind == "reversal" ? -Amount(300) : Amount(300));
    insert.exec();
  }

  // Sells through MustSell, the store's own path. The price 1 + Amount(2000) runs from 1.00 to
  // 2000.99, so it is never zero.
  void Checkout() {
    TSaleRequest r;
    r.client_name = Name();
    r.client_phone = Phone();
    r.stylist_id = stylists_[rng_() % stylists_.size()];
    r.services = {{0, 1, "Trim", 1 + Amount(2000)}};
    r.payment_method = Pick({"Cash", "Card"});
    MustSell(store_, r);
  }

  // Declared before store_ so the folder exists when the store opens. Members are destroyed in
  // reverse, so the store closes before the folder goes.
  TTempAppFolder folder_;
  TSalonSpaDB store_{folder_.DatabasePath()};
  // A fixed seed replays the same sequence on every run, so a failure at a given step can be
  // reproduced.
  std::mt19937 rng_{20261215};
  std::vector<int> stylists_;
  int receipts_ = 0;
};

TEST_F(RunningTotalsTest, AgreeWithThePlainQueriesAfterEveryKindOfWrite) {
  // Index 0 holds id 0, which checkouts and raw sales may also pick.
  stylists_ = {0, AddStylist(store_, "Amina", 40), AddStylist(store_, "Baraka", 50)};
  // The 300 seeded inserts run in one transaction, so they are committed together.
  store_.Connection().exec("BEGIN;");  // a seeded history, written behind the store's back
  for (int i = 0; i < 300; ++i) InsertSale(store_.Connection());
  store_.Connection().exec("COMMIT;");
  // A separate connection to the same file, with no link to the store. busy_timeout makes it wait
  // up to 5000 ms for a lock instead of failing at once.
  SQLite::Database other_process(folder_.DatabasePath(), SQLite::OPEN_READWRITE);
  other_process.exec("PRAGMA busy_timeout=5000;");

  for (int step = 0; step < 150; ++step) {
    // Seven kinds with about equal odds: 0 checkout, 1 committed and 2 rolled-back raw sales, 3
    // booking, 4 write by the other connection, 5 payout marking, 6 write outside any transaction.
    const int kind = static_cast<int>(rng_() % 7);
    if (kind == 0) {
      Checkout();
    } else if (kind == 1 || kind == 2) {
      TWriteTransaction tx(store_);
      for (int n = 1 + rng_() % 3; n > 0; --n) InsertSale(store_.Connection());
      if (kind == 1) tx.Commit();  // kind 2 rolls back
    } else if (kind == 3) {
      // A booking changes only the client count.
      AddBooking(store_, Pick({"Wanjiku", " wanjiku ", "Otieno", "Zawadi"}), Phone(), "2024-06-01");
    } else if (kind == 4) {
      InsertSale(other_process);
    } else if (kind == 5) {
      TWriteTransaction tx(store_);  // a voucher takes entries in: no amount changes
      // Marks ledger rows with even rowids as paid. No amount changes, so every figure must stay
      // the same.
      store_.Connection().exec("UPDATE stylist_ledger SET payout_id = 1 WHERE payout_id = 0 AND "
                               "rowid % 2 = 0;");
      tx.Commit();
    } else {
      InsertSale(store_.Connection());  // outside any transaction
    }
    TFigures read;
    // Reads through a pooled reader connection and compares the result with plain queries on the
    // writer. It then checks that the writer's own LoadKpis agrees with the reader. ASSERT stops
    // at the first step that diverges.
    store_.WithReader([&](TSalonSpaDB& reader) { read = FromKpis(LoadKpis(reader)); });
    ASSERT_EQ(read, FromPlainQueries(store_.Connection())) << "after step " << step << " kind " << kind;
    ASSERT_EQ(FromKpis(LoadKpis(store_)), read) << "after step " << step;
  }
}

// History is written by a plain connection before the store opens, so the store has to count it
// when it opens, not from later writes.
TEST_F(RunningTotalsTest, AStoreOpenedOnHistoryCountsItAtOpen) {
  stylists_ = {0};
  {
    // The inner scope closes the seeding connection before the store opens the file.
    SQLite::Database seed(folder_.DatabasePath(), SQLite::OPEN_READWRITE);
    for (int i = 0; i < 50; ++i) InsertSale(seed);
  }
  TSalonSpaDB reopened(folder_.DatabasePath());
  EXPECT_EQ(FromKpis(LoadKpis(reopened)), FromPlainQueries(reopened.Connection()));
}

TEST(SalonDbReadTest, TheFileUsesTheWriteAheadLogAndTheReaderCannotWrite) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  SQLite::Statement mode(store.Connection(), "PRAGMA journal_mode;");
  ASSERT_TRUE(mode.executeStep());
  EXPECT_EQ(mode.getColumn(0).getString(), "wal");
  store.WithReader([](TSalonSpaDB& reader) {
    // Any write through a reader connection is expected to throw.
    EXPECT_THROW(reader.Connection().exec("UPDATE settings SET salon_name = 'X';"),
                 SQLite::Exception);
  });
}

// Each reader holds its own connection: two reads run side by side, a third waits for one of
// them to finish, and each sees the same committed figures.
TEST(SalonDbReadTest, ReadsShareThePoolAndAThirdWaitsForAFreeConnection) {
  TTempAppFolder folder;
  // A pool of two read connections, so a third reader has to wait.
  TSalonSpaDB store(folder.DatabasePath(), /*read_connections=*/2);
  std::atomic<int> inside{0}, most_inside{0};
  std::atomic<bool> release{false};
  auto read = [&] {
    store.WithReader([&](TSalonSpaDB& reader) {
      // Records the largest number of readers inside at once. The compare-exchange loop reloads
      // seen on failure and stops once most_inside is at least now.
      const int now = ++inside;
      int seen = most_inside;
      while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
      }
      // Nothing has been sold, so every reader must see zero sales.
      EXPECT_EQ(LoadKpis(reader).sales_count, 0);
      // Each reader keeps its connection until released, capped at 10 seconds so a broken pool
      // cannot hang the test.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!release && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      --inside;
    });
  };
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) readers.emplace_back(read);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits until two readers are inside, or 10 seconds pass.
  while (most_inside < 2 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a third would be inside by now
  EXPECT_EQ(most_inside.load(), 2);
  release = true;
  for (std::thread& t : readers) t.join();
  // Every reader has left, so the counter is back to zero.
  EXPECT_EQ(inside.load(), 0);
}

}  // namespace
}  // namespace tavora
