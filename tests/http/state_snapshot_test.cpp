/*
 * Checks the JSON snapshot served by GET /api/state through a running server. It covers which
 * members the snapshot has and in what order, what a new database reports, and how counts, caps,
 * sorting, commission balances and progress milestones come out once data exists. Data is seeded
 * either with the salon_fixture helpers or, in BusyStateTest, with raw SQL inserts run on the
 * store's own connection inside one write transaction. GetState checks the status and content type
 * of every answer before parsing it.
 */
#include "api/state_snapshot.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "support/salon_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::AddBooking;
using testing::AddProduct;
using testing::AddService;
using testing::AddStylist;
using testing::TRunningServer;

// Collects member names in iteration order. The expected lists below are not alphabetical, so
// these checks also fix the order of the fields the client receives.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Records a failure and returns null when the server does not answer.
Json GetState(TRunningServer& server) {
  auto res = server.Client().Get("/api/state");
  EXPECT_TRUE(res);
  if (!res) return Json();
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  return Json::parse(res->body);
}

TEST(StateSnapshotTest, NewDatabase) {
  TRunningServer server;
  const Json state = GetState(server);
  EXPECT_EQ(Keys(state),
            (std::vector<std::string>{"settings", "kpis", "categoryBreakdown", "progress",
                                      "stylists", "services", "products", "bookings",
                                      "recentSales", "payouts"}));
  EXPECT_EQ(Keys(state["settings"]),
            (std::vector<std::string>{"salonName", "presetType", "tagline", "addressLine",
                                      "phoneEmail", "kraPin", "mpesaInfo", "defaultCommissionPct",
                                      "chairLabel", "staffLabel", "receiptFooter", "logoDataURI",
                                      "brandColor", "sign1Title", "sign2Title", "sign3Title"}));
  EXPECT_EQ(state["settings"]["salonName"], "Tavora Salon: Barber & Spa");
  EXPECT_EQ(state["settings"]["defaultCommissionPct"], 40.0);
  EXPECT_EQ(Keys(state["kpis"]),
            (std::vector<std::string>{
                "totalRevenueKES", "todayRevenueKES", "serviceRevenueKES", "retailRevenueKES",
                "totalCommissionEarnedKES", "totalCommissionPaidKES", "commissionDueKES",
                "bookingsTodayCount", "upcomingBookingsCount", "completedBookingsCount",
                "clientsCount", "salesCount", "stylistCount", "serviceCount", "productCount",
                "lowStockCount", "mpesaTotalKES", "cashTotalKES", "cardTotalKES",
                "stockRetailValKES"}));
  // Every figure on a new database is zero. A figure is an integer exactly when its name contains
  // "Count", so the money figures are floating-point zeros.
  for (const auto& [key, value] : state["kpis"].items()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(value.is_number_integer(), key.find("Count") != std::string::npos);
  }
  EXPECT_EQ(state["categoryBreakdown"], Json::array());
  // On a new database only the first milestone, mpesa_guard, is unlocked, and health stands at 20.
  EXPECT_EQ(state["progress"]["healthPct"], 20);
  EXPECT_EQ(state["progress"]["statusLabel"], "Add Stylists & Barbers");
  const Json& milestones = state["progress"]["milestones"];
  ASSERT_EQ(milestones.size(), 5u);
  const char* codes[] = {"mpesa_guard", "team_ready", "bookings_live", "chair_checkout",
                         "comm_vouchers"};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(codes[i]);
    EXPECT_EQ(Keys(milestones[i]),
              (std::vector<std::string>{"code", "title", "desc", "icon", "unlocked"}));
    EXPECT_EQ(milestones[i]["code"], codes[i]);
    EXPECT_EQ(milestones[i]["unlocked"], i == 0);
  }
  EXPECT_EQ(milestones[4]["icon"], "fa-hand-holding-dollar");
  for (const char* list : {"stylists", "services", "products", "bookings", "recentSales",
                           "payouts"})
    EXPECT_EQ(state[list], Json::array()) << list;
}

TEST(StateSnapshotTest, OneStylistAndOneBookingMakeTheChairsReady) {
  TRunningServer server;
  AddStylist(server.Store(), "Amina", 40);
  AddBooking(server.Store(), "Njeri", "", "");
  // One stylist and one booking, with its other fields left empty, are enough to take health from
  // 20 to 65.
  const Json progress = GetState(server)["progress"];
  EXPECT_EQ(progress["healthPct"], 65);
  EXPECT_EQ(progress["statusLabel"], "Chairs Ready for Clients");
}

// 201 sales over six service categories (and one with no service amount), 126 bookings,
// 70 payouts.
class BusyStateTest : public ::testing::Test {
 protected:
  // Baraka is added before Amina, yet the stylist list is sorted by name, so Amina comes first.
  // Every seeded sale and payout goes to Amina.
  void SetUp() override {
    TSalonSpaDB& store = server.Store();
    baraka = AddStylist(store, "Baraka", 50);
    amina = AddStylist(store, "Amina", 40);
    AddService(store, "SRV-3", "Trim", "Barbering", 300);
    AddService(store, "SRV-2", "Fade", "Barbering", 400);
    AddService(store, "SRV-1", "Acrylics", "Nails", 900);
    AddProduct(store, "RTL-2", "Wax", 300, 5, 5);
    AddProduct(store, "RTL-1", "Argan Oil", 500, 10, 2);
    // All 397 inserts (201 sales, 126 bookings and 70 payouts) go through one write transaction,
    // which is committed at the end of SetUp.
    TWriteTransaction tx(store);
    const char* categories[] = {"Nails", "Braiding", "Colour", "Barbering", "Spa", "Facials"};
    for (int i = 1; i <= 201; ++i) {
      // Sales 1-200 rotate through the six categories with a service amount of 100 × (1 + i % 6),
      // so Nails earns 100 and Facials 600, and every tenth sale adds 50 of retail. Sale 201 has
      // no service amount, only 50 of retail. Each sale totals 1 and carries 10 of commission.
      const bool retail_only = i == 201;
      Exec("INSERT INTO sales (receipt_no, sale_date, client_name, stylist_id, stylist_name, "
           "service_category, service_amount_kes, product_amount_kes, total_amount_kes, "
           "commission_kes, payment_method, created_at) VALUES ('R" + std::to_string(i) +
           "', '2024-01-01', 'C', " + std::to_string(amina) + ", 'Amina', '" +
           (retail_only ? "Retail Add-Ons" : categories[i % 6]) + "', " +
           std::to_string(retail_only ? 0 : 100 * (1 + i % 6)) + ", " +
           (i % 10 == 0 || retail_only ? "50" : "0") + ", 1, 10, 'Cash', 'x');");
    }
    for (int i = 1; i <= 126; ++i) {
      // 100 open bookings from 2019, one completed yesterday, 25 cancelled from 2030 on.
      const bool open = i <= 100, completed = i == 101;
      // Open bookings fall on 2019-01-10 to 2019-01-29 and alternate between BOOKED and IN_CHAIR.
      // The completed one is dated yesterday by local time, and the cancelled ones fall in 2030.
      const std::string date = open ? "2019-01-" + std::to_string(10 + i % 20)
                               : completed ? Yesterday()
                                           : "2030-01-" + std::to_string(10 + i % 20);
      Exec("INSERT INTO bookings (booking_no, client_name, stylist_name, service_name, "
           "booking_date, booking_time, status, created_at) VALUES ('B" + std::to_string(i) +
           "', 'C', 'S', 'V', '" + date + "', '10:00', '" +
           (open ? (i % 2 ? "BOOKED" : "IN_CHAIR") : completed ? "COMPLETED" : "CANCELLED") +
           "', 'x');");
    }
    for (int i = 1; i <= 70; ++i)
      Exec("INSERT INTO commission_payouts (voucher_no, payout_date, stylist_id, stylist_name, "
           "amount_kes, created_at) VALUES ('V" + std::to_string(i) + "', '2024-01-01', " +
           std::to_string(amina) + ", 'Amina', 10, 'x');");
    tx.Commit();
  }

  // Runs SQL directly on the store's connection, inside the transaction opened in SetUp.
  void Exec(const std::string& sql) { server.Store().Connection().exec(sql); }

  // Returns the local calendar date 86,400 seconds before now, as YYYY-MM-DD.
  static std::string Yesterday() {
    std::time_t t = std::time(nullptr) - 86400;
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
  }

  TRunningServer server;
  int amina = 0, baraka = 0;
};

TEST_F(BusyStateTest, ListsAreCappedAndOrdered) {
  const Json state = GetState(server);

  const Json& sales = state["recentSales"];
  // Recent sales are capped at 80, newest first: R201 down to R122, since 201 - 79 = 122.
  ASSERT_EQ(sales.size(), 80u);
  EXPECT_EQ(sales[0]["receiptNo"], "R201");
  EXPECT_EQ(sales[79]["receiptNo"], "R122");
  EXPECT_EQ(Keys(sales[0]).size(), 27u);
  EXPECT_EQ(Keys(sales[0]).back(), "tipsKES");

  const Json& payouts = state["payouts"];
  // Payouts are capped at 60, newest first: V70 down to V11.
  ASSERT_EQ(payouts.size(), 60u);
  EXPECT_EQ(payouts[0]["voucherNo"], "V70");
  EXPECT_EQ(payouts[59]["voucherNo"], "V11");

  const Json& bookings = state["bookings"];
  // The 126 bookings are capped at 120. The 100 open ones come first, starting with the earliest
  // date, the completed one sits at index 100, and 19 of the 25 cancelled ones fill the rest.
  ASSERT_EQ(bookings.size(), 120u);
  for (int i = 0; i < 100; ++i) EXPECT_NE(bookings[i]["status"], "COMPLETED") << i;
  EXPECT_EQ(bookings[100]["status"], "COMPLETED");
  EXPECT_EQ(bookings[0]["bookingDate"], "2019-01-10");
  EXPECT_EQ(Keys(bookings[0]).back(), "customerId");

  // Category i % 6 earns 100 * (1 + i % 6) per sale: Facials, Spa, Barbering, Colour and
  // Braiding lead; Nails is sixth and left out; retail follows.
  std::vector<std::string> labels;
  // The category totals are Facials 33 × 600 = 19,800, Spa 33 × 500 = 16,500, Barbering 33 × 400 =
  // 13,200, Colour 34 × 300 = 10,200, Braiding 34 × 200 = 6,800 and Nails 33 × 100 = 3,300. Retail
  // is 20 tenth sales plus sale 201, 21 × 50 = 1,050, and it is listed after the top five even
  // though Nails is larger.
  for (const Json& entry : state["categoryBreakdown"]) labels.push_back(entry["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"Facials", "Spa", "Barbering", "Colour",
                                              "Braiding", "Retail Add-Ons"}));
  EXPECT_EQ(state["categoryBreakdown"][0]["amountKES"], 33 * 600.0);
  EXPECT_EQ(state["categoryBreakdown"][5]["amountKES"], 21 * 50.0);
}

TEST_F(BusyStateTest, FiguresStylistsAndProgress) {
  const Json state = GetState(server);
  EXPECT_EQ(state["kpis"]["salesCount"], 201);
  // The 100 open bookings count as upcoming even though they are dated 2019, while the 25
  // cancelled ones dated 2030 do not.
  EXPECT_EQ(state["kpis"]["upcomingBookingsCount"], 100);
  EXPECT_EQ(state["kpis"]["completedBookingsCount"], 1);
  EXPECT_EQ(state["kpis"]["totalCommissionPaidKES"], 700.0);
  EXPECT_EQ(state["progress"]["healthPct"], 100);
  EXPECT_EQ(state["progress"]["statusLabel"], "Salon Floor Active");
  for (const Json& milestone : state["progress"]["milestones"])
    EXPECT_TRUE(milestone["unlocked"]) << milestone["code"];

  const Json& stylists = state["stylists"];
  ASSERT_EQ(stylists.size(), 2u);
  EXPECT_EQ(stylists[0]["stylistName"], "Amina");  // by name
  EXPECT_EQ(stylists[0]["salesCount"], 201);
  // 201 sales at 10 each make 2,010 earned, 70 payouts of 10 make 700 paid, and 1,310 is left due.
  EXPECT_EQ(stylists[0]["earnedCommissionKES"], 2010.0);
  EXPECT_EQ(stylists[0]["paidCommissionKES"], 700.0);
  EXPECT_EQ(stylists[0]["balanceDueKES"], 1310.0);
  EXPECT_EQ(stylists[0]["active"], true);
  EXPECT_EQ(stylists[1]["stylistName"], "Baraka");
  EXPECT_EQ(stylists[1]["salesCount"], 0);
  EXPECT_EQ(stylists[1]["balanceDueKES"], 0.0);
  EXPECT_EQ(Keys(stylists[1]).back(), "workingHours");
  // A stylist with no working hours set reports null, not an empty object.
  EXPECT_EQ(stylists[1]["workingHours"], nullptr);

  std::vector<std::string> services;
  for (const Json& service : state["services"]) services.push_back(service["serviceName"]);
  // Neither code order (Acrylics is SRV-1) nor insertion order (Trim first) gives this list; it
  // matches category and then name.
  EXPECT_EQ(services, (std::vector<std::string>{"Fade", "Trim", "Acrylics"}));
  EXPECT_TRUE(state["services"][0]["durationMins"].is_number_integer());
  const Json& products = state["products"];
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0]["productName"], "Argan Oil");
  EXPECT_EQ(products[0]["isLowStock"], false);
  EXPECT_EQ(products[1]["isLowStock"], true);  // stock at its reorder level
  EXPECT_EQ(Keys(products[1]).back(), "isLowStock");
}

}  // namespace
}  // namespace tavora
