// Saved customers in the records: the move of an earlier release's customers file, the save
// rules (one entry per customer, history kept when two records become one), the client card,
// the search, and sales and bookings that name a customer or a retired stylist, service or product.
#include "store/customers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/clock.h"
#include "store/bookings.h"
#include "store/client_card.h"
#include "store/migrations.h"
#include "store/retire.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddProduct;
using testing::AddService;
using testing::AddStylist;
using testing::DumpTables;
using testing::MustSell;
using testing::TTempAppFolder;

// Builds a bare customer with a fixed updated_at and an empty phone by default; the tests only
// look at id, name and phone.
TCustomerRecord Customer(const std::string& id, const std::string& name,
                         const std::string& phone = "") {
  TCustomerRecord c;
  c.id = id;
  c.name = name;
  c.phone = phone;
  c.updated_at = "2026-12-01 10:00:00";
  return c;
}

// A default TConsentSent sends no consent fields, so saving over an existing customer keeps their
// stored consent.
void Save(TSalonSpaDB& store, TCustomerRecord c, TConsentSent sent = {}) {
  SaveCustomer(store, c, sent);
}

// Keeps CustomerListJson's order; the tests expect the most recently saved customer first.
std::vector<std::string> Ids(TSalonSpaDB& store) {
  std::vector<std::string> ids;
  for (const Json& c : CustomerListJson(store)) ids.push_back(c["id"]);
  return ids;
}

// One unit of a catalogue service with no custom name or price, paid in cash; stylist 0 is a house
// sale, and an empty customer id names no saved customer.
TSaleRequest CashSale(int service_id, const std::string& customer_id, int stylist_id = 0) {
  TSaleRequest request;
  request.services = {{service_id, 1, "", 0}};
  request.stylist_id = stylist_id;
  request.customer_id = customer_id;
  request.payment_method = "Cash";
  return request;
}

TEST(CustomersTest, AnEarlierReleasesFileMovesIntoTheRecordsWhole) {
  TTempAppFolder folder;
  { TSalonSpaDB fresh(folder.DatabasePath()); }
  {
    // Back to the version before customers lived in the records.
    SQLite::Database db(folder.DatabasePath(), SQLite::OPEN_READWRITE);
    // Drops the customers and client_notes tables and products.active, then sets user_version to
    // 2, so opening the store runs the migrations from that point.
    db.exec("DROP TABLE customers; DROP TABLE client_notes; ALTER TABLE products DROP COLUMN "
            "active; PRAGMA user_version = 2;");
  }
  // The file holds a repeated id C2, a bare string and an entry with no id; the expected outcome
  // is three customers: the first C2 wins over "Twice", "junk" is skipped and the id-less one gets
  // a fresh id.
  const std::string file =
      R"([{"id":"C2","name":"Wanjiru","phone":"0722","consentReminders":true,"loyalty":"gold"},)"
      R"("junk",{"id":"C1","name":"Amina","notes":"Dry scalp"},{"id":"C2","name":"Twice"},)"
      R"({"name":"No id"}])";
  folder.WriteFile("data/tavora_customers.json", file);
  TSalonSpaDB store(folder.DatabasePath());

  const Json list = CustomerListJson(store);
  ASSERT_EQ(list.size(), 3u) << list.dump();
  EXPECT_EQ(list[0]["id"], "C2");
  // Fields the records have no column for, such as loyalty, still come back in the JSON.
  EXPECT_EQ(list[0]["consentReminders"], true);
  EXPECT_EQ(list[0]["loyalty"], "gold");
  EXPECT_EQ(list[1]["notes"], "Dry scalp");
  // A consent flag missing from the file reads as false.
  EXPECT_EQ(list[1]["consentMarketing"], false);
  EXPECT_EQ(list[2]["name"], "No id");
  EXPECT_FALSE(list[2]["id"].get<std::string>().empty());
  // The migration reads the old file but leaves it byte for byte as it was.
  std::ifstream kept(folder.Path() + "data/tavora_customers.json");
  std::stringstream bytes;
  bytes << kept.rdbuf();
  EXPECT_EQ(bytes.str(), file);
}

// A database created new, not upgraded, also takes in a customers file lying beside it.
TEST(CustomersTest, ANewDatabaseBesideACustomersFileTakesThemIn) {
  TTempAppFolder folder;
  folder.WriteFile("data/tavora_customers.json", R"([{"id":"C1","name":"Amina"}])");
  TSalonSpaDB store(folder.DatabasePath());
  EXPECT_EQ(Ids(store), (std::vector<std::string>{"C1"}));
}

TEST(CustomersTest, SameNameAndPhoneIsOneCustomerWhoseHistoryFollows) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  const int cut = AddService(store, "SRV-CUT", "Haircut", "Barbering", 500);
  Save(store, Customer("C1", "Wanjiru K", "0722"), {.reminders = true});
  Save(store, Customer("C2", "Wanjiru K", "0733"));  // a family's other phone: apart
  Save(store, Customer("C3", "Otieno", "0722"));     // a shared phone alone: apart
  MustSell(store, CashSale(cut, "C1"));
  // Same name with another phone, or same phone with another name, stays a separate customer.
  EXPECT_EQ(Ids(store), (std::vector<std::string>{"C3", "C2", "C1"}));

  // The name match ignores case ("WANJIRU k" equals "Wanjiru K"); C9 takes C1's place and C1's one
  // sale now points at C9.
  Save(store, Customer("C9", "WANJIRU k", "0722"));  // same name and phone: replaces C1
  EXPECT_EQ(Ids(store), (std::vector<std::string>{"C9", "C3", "C2"}));
  EXPECT_EQ(store.QueryInt("SELECT COUNT(*) FROM sales WHERE customer_id = 'C9';"), 1);
  EXPECT_EQ(FindCustomer(store, "C9")->consent_reminders, true);  // not sent: kept

  // Saving the same id again updates the name, and consent sent as false overrides the true
  // carried over from C1.
  Save(store, Customer("C9", "Wanjiru Kamau", "0722"), {.reminders = false});
  EXPECT_EQ(FindCustomer(store, "C9")->consent_reminders, false);
  EXPECT_EQ(FindCustomer(store, "C9")->name, "Wanjiru Kamau");
}

TEST(CustomersTest, SalesAndBookingsNameOnlySavedCustomersAndActiveCatalogue) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  const int joy = AddStylist(store, "Joy", 40);
  const int cut = AddService(store, "SRV-CUT", "Haircut", "Barbering", 500);
  const int oil = AddProduct(store, "RTL-OIL", "Argan Oil", 300, 5);
  Save(store, Customer("C1", "Amina Otieno", "0711 222 333"));

  TSaleRequest named = CashSale(cut, "C1");
  // A sale naming a saved customer copies that customer's name into client_name.
  const std::string receipt = MustSell(store, named);
  SQLite::Statement sale(store.Connection(),
                         "SELECT client_name, client_phone, customer_id FROM sales;");
  ASSERT_TRUE(sale.executeStep());
  EXPECT_EQ(sale.getColumn(0).getString(), "Amina Otieno");
  EXPECT_EQ(sale.getColumn(2).getString(), "C1");

  TSaleRequest with_product = CashSale(cut, "");
  with_product.products = {{oil, 1}};
  // Each case's change stays in effect for the later cases: C1 stays deleted, Joy stays retired
  // until re-enabled below, and the product case first brings the haircut back so the oil is the
  // only reason left to refuse.
  struct {
    const char* what;
    std::function<void()> change;
    TSaleRequest request;
    std::string error;
  } cases[] = {
      {"unknown customer", [] {}, CashSale(cut, "C404"), kUnknownCustomerMessage},
      {"deleted customer", [&] { DeleteCustomer(store, "C1"); }, CashSale(cut, "C1"),
       kUnknownCustomerMessage},
      {"retired stylist", [&] { ASSERT_TRUE(SetRetired(store, "stylist", joy, true).ok); },
       CashSale(cut, "", joy), kRetiredStylistMessage},
      {"retired service", [&] { ASSERT_TRUE(SetRetired(store, "service", cut, true).ok); },
       CashSale(cut, ""), kRetiredServiceMessage},
      {"retired product",
       [&] {
         ASSERT_TRUE(SetRetired(store, "service", cut, false).ok);
         ASSERT_TRUE(SetRetired(store, "product", oil, true).ok);
       },
       with_product, kRetiredProductMessage},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // Comparing full table dumps before and after proves a refused sale writes nothing at all.
    const std::string before = DumpTables(store);
    auto refused = RecordSale(store, c.request);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, c.error);
    EXPECT_EQ(DumpTables(store), before);
  }
  // C1 was deleted in the cases above, so a booking naming it is refused.
  TBookingInput booking{.client_name = "", .stylist_id = joy, .date = "2030-01-01"};
  booking.customer_id = "C1";
  EXPECT_EQ(CreateBooking(store, booking).error, kUnknownCustomerMessage);
  Save(store, Customer("C2", "Halima"));
  booking.customer_id = "C2";
  // C2 exists, but Joy is still retired from the cases above.
  EXPECT_EQ(CreateBooking(store, booking).error, kRetiredStylistMessage);
  ASSERT_TRUE(SetRetired(store, "stylist", joy, false).ok);
  auto booked = CreateBooking(store, booking);
  ASSERT_TRUE(booked.ok) << booked.error;
  // The blank client_name is filled in from the saved customer.
  EXPECT_EQ(booked.record.client_name, "Halima");
  EXPECT_EQ(booked.record.customer_id, "C2");
  // Only stylist, service and product can be retired, and an id that does not exist is refused
  // with its own message.
  EXPECT_EQ(SetRetired(store, "chair", 1, true).error, "Choose stylist, service or product.");
  EXPECT_EQ(SetRetired(store, "product", 999, true).error, "Selected retail product was not found.");
  EXPECT_EQ(receipt.rfind("SLN-", 0), 0u);
}

TEST(CustomersTest, CardCountsTheClientsOwnSalesBookingsAndNotes) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  const int joy = AddStylist(store, "Joy", 40), ken = AddStylist(store, "Ken", 40);
  const int cut = AddService(store, "SRV-CUT", "Haircut", "Barbering", 500);
  const int oil = AddProduct(store, "RTL-OIL", "Argan Oil", 300, 50);
  Save(store, Customer("C1", "Amina"));
  Save(store, Customer("C2", "Other"));
  // C1 gets four sales (Joy, Ken, Ken with two oils, house) and C2 gets one, which must not count
  // toward C1's figures.
  MustSell(store, CashSale(cut, "C1", joy));
  MustSell(store, CashSale(cut, "C1", ken));
  TSaleRequest last = CashSale(cut, "C1", ken);
  last.products = {{oil, 2}};
  const std::string newest = MustSell(store, last);
  MustSell(store, CashSale(cut, "C1"));  // a house sale names no stylist
  MustSell(store, CashSale(cut, "C2", joy));
  TBookingInput booking{.client_name = "Amina", .service_id = cut, .date = "2999-01-01"};
  booking.customer_id = "C1";
  const std::string upcoming = CreateBooking(store, booking).record.booking_no;
  booking.date = "2000-01-01";
  CreateBooking(store, booking);  // past: not upcoming
  AddClientNote(store, "C1", "Joy", "Allergic to PPD");
  AddClientNote(store, "C1", "Shop", "Colour 6.1");

  const Json card = ClientCardFigures(store, "C1", TodayDate());
  EXPECT_EQ(card["visits"], 4);
  // 4 haircuts at 500 plus 2 oils at 300 gives 2600; Ken has two sales against Joy's one, and the
  // house sale has no stylist to count.
  EXPECT_EQ(card["lifetimeSpendKES"], 2600);
  EXPECT_EQ(card["firstVisit"], TodayDate());
  EXPECT_EQ(card["favouriteStylist"], "Ken");
  EXPECT_EQ(card["noShows"], 0);
  ASSERT_EQ(card["history"].size(), 4u);
  // History runs newest first: the house sale sits at [0] and the oil sale at [1].
  EXPECT_EQ(card["history"][1]["receiptNo"], newest);
  EXPECT_EQ(card["history"][1]["items"], "Haircut, Argan Oil x2");
  EXPECT_EQ(card["history"][1]["stylist"], "Ken");
  ASSERT_EQ(card["upcoming"].size(), 1u);
  EXPECT_EQ(card["upcoming"][0]["bookingNo"], upcoming);
  EXPECT_EQ(card["upcoming"][0]["service"], "Haircut");
  ASSERT_EQ(card["journal"].size(), 2u);
  // Journal notes also run newest first.
  EXPECT_EQ(card["journal"][0]["text"], "Colour 6.1");
  EXPECT_EQ(card["journal"][1]["author"], "Joy");

  // An id with no sales, bookings or notes gets zero visits and empty strings rather than an
  // error.
  const Json none = ClientCardFigures(store, "C-NEW", TodayDate());
  EXPECT_EQ(none["visits"], 0);
  EXPECT_EQ(none["firstVisit"], "");
  EXPECT_EQ(none["favouriteStylist"], "");
}

TEST(CustomersTest, SearchFindsNamesAndPhoneDigits) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  Save(store, Customer("C1", "Amina Otieno", "0722 123 456"));
  Save(store, Customer("C2", "Halima Amin", "0733-999-000"));
  Save(store, Customer("C3", "100% Natural", ""));
  auto ids = [&](const std::string& text) {
    std::vector<std::string> found;
    for (const Json& c : SearchClients(store, text)) found.push_back(c["id"]);
    return found;
  };
  struct {
    std::string text;
    std::vector<std::string> ids;
  } cases[] = {
      {"amin", {"C1", "C2"}},  // a name starting with the text comes first
      {"+254 722 123456", {"C1"}},
      {"999000", {"C2"}},
      {"100%", {"C3"}},
      {"%", {"C3"}},
      {"", {}},
      {"zz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(c.text), c.ids) << c.text;
  // A customer with no sales has an empty lastVisit.
  EXPECT_EQ(SearchClients(store, "Amina")[0]["lastVisit"], "");
}

}  // namespace
}  // namespace tavora
