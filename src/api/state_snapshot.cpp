#include "api/state_snapshot.h"

#include <algorithm>
#include <vector>

#include "common/json_read.h"
#include "common/money.h"
#include "store/kpis.h"
#include "store/salon_db.h"
#include "store/settings.h"

namespace tavora {
namespace {

constexpr double kPresentAmount = 0.009;

std::string Text(SQLite::Statement& q, const char* column) {
  return q.getColumn(column).getString();
}
long long Int(SQLite::Statement& q, const char* column) {
  return q.getColumn(column).getInt64();
}
double Num(SQLite::Statement& q, const char* column) {
  return q.getColumn(column).getDouble();
}
double Money(SQLite::Statement& q, const char* column) {
  return RoundMoney(Num(q, column));
}

// Runs a fixed query and appends one object per row, made by row_json.
template <typename RowJson>
Json ListOf(TSalonSpaDB& store, const char* sql, RowJson row_json) {
  Json list = Json::array();
  SQLite::Statement q(store.Connection(), sql);
  while (q.executeStep()) list.push_back(row_json(q));
  return list;
}

Json KpisJson(const TSalonKpis& k) {
  return {{"totalRevenueKES", k.total_revenue_kes},
          {"todayRevenueKES", k.today_revenue_kes},
          {"serviceRevenueKES", k.service_revenue_kes},
          {"retailRevenueKES", k.retail_revenue_kes},
          {"totalCommissionEarnedKES", k.total_commission_earned_kes},
          {"totalCommissionPaidKES", k.total_commission_paid_kes},
          {"commissionDueKES", k.commission_due_kes},
          {"bookingsTodayCount", k.bookings_today_count},
          {"upcomingBookingsCount", k.upcoming_bookings_count},
          {"completedBookingsCount", k.completed_bookings_count},
          {"clientsCount", k.clients_count},
          {"salesCount", k.sales_count},
          {"stylistCount", k.stylist_count},
          {"serviceCount", k.service_count},
          {"productCount", k.product_count},
          {"lowStockCount", k.low_stock_count},
          {"mpesaTotalKES", k.mpesa_total_kes},
          {"cashTotalKES", k.cash_total_kes},
          {"cardTotalKES", k.card_total_kes},
          {"stockRetailValKES", k.stock_retail_val_kes}};
}

// The five largest service categories by revenue, then the retail share when there is one.
Json CategoryBreakdownJson(const TSalonKpis& k) {
  std::vector<std::pair<std::string, double>> categories(k.category_service_revenue.begin(),
                                                         k.category_service_revenue.end());
  std::stable_sort(categories.begin(), categories.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (categories.size() > 5) categories.resize(5);
  Json list = Json::array();
  for (const auto& [label, amount] : categories)
    list.push_back({{"label", label}, {"amountKES", RoundMoney(amount)}});
  if (k.retail_revenue_kes > kPresentAmount)
    list.push_back({{"label", "Retail Add-Ons"}, {"amountKES", k.retail_revenue_kes}});
  return list;
}

Json ProgressJson(const TSalonKpis& k) {
  const bool team = k.stylist_count > 0;
  const bool bookings = k.upcoming_bookings_count + k.completed_bookings_count > 0;
  const bool sales = k.sales_count > 0;
  const bool paid = k.total_commission_paid_kes > 0.01;
  int health = 20 + (team ? 25 : 0) + (bookings ? 20 : 0) + (sales ? 25 : 0) + (paid ? 10 : 0);
  if (health > 100) health = 100;
  const char* status = !team    ? "Add Stylists & Barbers"
                       : !sales ? "Chairs Ready for Clients"
                                : "Salon Floor Active";
  Json milestones = Json::array();
  AddMilestone(milestones, "mpesa_guard", "M-Pesa Code Protection",
               "Stops reuse of any M-Pesa confirmation code across salon receipts",
               "fa-shield-halved", true);
  AddMilestone(milestones, "team_ready", "Stylists & Chairs Set",
               "Team members registered with individual commission percentages", "fa-users", team);
  AddMilestone(milestones, "bookings_live", "Appointments Queue",
               "Client chair bookings tracked from arrival to checkout", "fa-calendar-check",
               bookings);
  AddMilestone(milestones, "chair_checkout", "Chair Checkout & Receipts",
               "Services and retail add-ons billed with instant commission tracking", "fa-scissors",
               sales);
  AddMilestone(milestones, "comm_vouchers", "Commission Vouchers",
               "Stylist and barber earnings paid out with signed vouchers",
               "fa-hand-holding-dollar", paid);
  return {{"healthPct", health}, {"statusLabel", status}, {"milestones", milestones}};
}

Json StylistJson(SQLite::Statement& q, const TSalonKpis& k) {
  const auto found = k.stylist_sales.find(static_cast<int>(Int(q, "id")));
  const TStylistSalesFigures figures =
      found == k.stylist_sales.end() ? TStylistSalesFigures{} : found->second;
  const double paid = Money(q, "paid_comm");
  const double balance = RoundMoney(figures.earned_commission_kes - paid);
  return {{"id", Int(q, "id")},
          {"stylistName", Text(q, "stylist_name")},
          {"phone", Text(q, "phone")},
          {"specialty", Text(q, "specialty")},
          {"chairNo", Text(q, "chair_no")},
          {"commissionPct", Num(q, "commission_pct")},
          {"active", Int(q, "active") != 0},
          {"salesCount", figures.sales_count},
          {"serviceRevenueKES", figures.service_revenue_kes},
          {"earnedCommissionKES", figures.earned_commission_kes},
          {"paidCommissionKES", paid},
          {"balanceDueKES", balance < 0 ? 0.0 : balance}};
}

Json ServiceJson(SQLite::Statement& q) {
  return {{"id", Int(q, "id")},
          {"serviceCode", Text(q, "service_code")},
          {"serviceName", Text(q, "service_name")},
          {"category", Text(q, "category")},
          {"priceKES", Num(q, "price_kes")},
          {"durationMins", Int(q, "duration_mins")},
          {"active", Int(q, "active") != 0}};
}

Json ProductJson(SQLite::Statement& q) {
  return {{"id", Int(q, "id")},
          {"sku", Text(q, "sku")},
          {"productName", Text(q, "product_name")},
          {"category", Text(q, "category")},
          {"buyingCostKES", Num(q, "buying_cost_kes")},
          {"sellingPriceKES", Num(q, "selling_price_kes")},
          {"stockQty", Num(q, "stock_qty")},
          {"reorderLevel", Num(q, "reorder_level")},
          {"soldQty", Num(q, "sold_qty")},
          {"isLowStock", Num(q, "stock_qty") <= Num(q, "reorder_level") + 0.0001}};
}

Json BookingJson(SQLite::Statement& q) {
  return {{"id", Int(q, "id")},
          {"bookingNo", Text(q, "booking_no")},
          {"clientName", Text(q, "client_name")},
          {"clientPhone", Text(q, "client_phone")},
          {"stylistId", Int(q, "stylist_id")},
          {"stylistName", Text(q, "stylist_name")},
          {"serviceId", Int(q, "service_id")},
          {"serviceName", Text(q, "service_name")},
          {"servicePriceKES", Num(q, "service_price_kes")},
          {"bookingDate", Text(q, "booking_date")},
          {"bookingTime", Text(q, "booking_time")},
          {"chairStation", Text(q, "chair_station")},
          {"notes", Text(q, "notes")},
          {"status", Text(q, "status")},
          {"saleReceiptNo", Text(q, "sale_receipt_no")}};
}

Json SaleJson(SQLite::Statement& q) {
  return {{"id", Int(q, "id")},
          {"receiptNo", Text(q, "receipt_no")},
          {"saleDate", Text(q, "sale_date")},
          {"clientName", Text(q, "client_name")},
          {"clientPhone", Text(q, "client_phone")},
          {"stylistId", Int(q, "stylist_id")},
          {"stylistName", Text(q, "stylist_name")},
          {"serviceName", Text(q, "service_name")},
          {"serviceCategory", Text(q, "service_category")},
          {"serviceAmountKES", Num(q, "service_amount_kes")},
          {"productName", Text(q, "product_name")},
          {"productQty", Num(q, "product_qty")},
          {"productAmountKES", Num(q, "product_amount_kes")},
          {"totalAmountKES", Num(q, "total_amount_kes")},
          {"commissionPct", Num(q, "commission_pct")},
          {"commissionKES", Num(q, "commission_kes")},
          {"paymentMethod", Text(q, "payment_method")},
          {"mpesaAmountKES", Num(q, "mpesa_amount_kes")},
          {"cashAmountKES", Num(q, "cash_amount_kes")},
          {"cardAmountKES", Num(q, "card_amount_kes")},
          {"mpesaRef", Text(q, "mpesa_ref")},
          {"changeGivenKES", Num(q, "change_given_kes")},
          {"createdAt", Text(q, "created_at")}};
}

Json PayoutJson(SQLite::Statement& q) {
  return {{"id", Int(q, "id")},
          {"voucherNo", Text(q, "voucher_no")},
          {"payoutDate", Text(q, "payout_date")},
          {"stylistId", Int(q, "stylist_id")},
          {"stylistName", Text(q, "stylist_name")},
          {"amountKES", Num(q, "amount_kes")},
          {"paymentMethod", Text(q, "payment_method")},
          {"paymentRef", Text(q, "payment_ref")},
          {"balanceAfterKES", Num(q, "balance_after_kes")},
          {"notes", Text(q, "notes")},
          {"createdAt", Text(q, "created_at")}};
}

// Every stylist; their sales figures come from the dashboard pass (TSalonKpis::stylist_sales).
const char* const kStylistsSql =
    "SELECT st.*, COALESCE((SELECT SUM(p.amount_kes) FROM commission_payouts p WHERE "
    "p.stylist_id = st.id), 0) AS paid_comm FROM stylists st ORDER BY st.stylist_name ASC;";

const char* const kBookingsSql =
    "SELECT * FROM bookings ORDER BY CASE WHEN status IN ('BOOKED','IN_CHAIR') THEN 0 ELSE 1 "
    "END, booking_date ASC, booking_time ASC, id DESC LIMIT 120;";

}  // namespace

Json SettingsJson(const TSalonSettings& s) {
  return {{"salonName", s.salon_name},
          {"presetType", s.preset_type},
          {"tagline", s.tagline},
          {"addressLine", s.address_line},
          {"phoneEmail", s.phone_email},
          {"kraPin", s.kra_pin},
          {"mpesaInfo", s.mpesa_info},
          {"defaultCommissionPct", s.default_commission_pct},
          {"chairLabel", s.chair_label},
          {"staffLabel", s.staff_label},
          {"receiptFooter", s.receipt_footer},
          {"logoDataURI", s.logo_data_uri},
          {"brandColor", s.brand_color},
          {"sign1Title", s.sign1_title},
          {"sign2Title", s.sign2_title},
          {"sign3Title", s.sign3_title}};
}

void AddMilestone(Json& list, const std::string& code, const std::string& title,
                  const std::string& desc, const std::string& icon, bool unlocked) {
  list.push_back(
      {{"code", code}, {"title", title}, {"desc", desc}, {"icon", icon}, {"unlocked", unlocked}});
}

std::string BuildStateJson(TSalonSpaDB& store) {
  const TSalonKpis kpis = LoadKpis(store);
  Json state = Json::object();
  state["settings"] = SettingsJson(LoadSettings(store));
  state["kpis"] = KpisJson(kpis);
  state["categoryBreakdown"] = CategoryBreakdownJson(kpis);
  state["progress"] = ProgressJson(kpis);
  state["stylists"] =
      ListOf(store, kStylistsSql, [&kpis](SQLite::Statement& q) { return StylistJson(q, kpis); });
  state["services"] =
      ListOf(store, "SELECT * FROM services ORDER BY category ASC, service_name ASC;", ServiceJson);
  state["products"] =
      ListOf(store, "SELECT * FROM products ORDER BY product_name ASC;", ProductJson);
  state["bookings"] = ListOf(store, kBookingsSql, BookingJson);
  state["recentSales"] = ListOf(store, "SELECT * FROM sales ORDER BY id DESC LIMIT 80;", SaleJson);
  state["payouts"] =
      ListOf(store, "SELECT * FROM commission_payouts ORDER BY id DESC LIMIT 60;", PayoutJson);
  // Text that is not valid UTF-8 (restored from elsewhere) is replaced, never fails the page.
  return CompactJson(state);
}

void AddStateRoutes(TSalonRouteTable& table) {
  table.push_back({"GET",
                   "/api/state",
                   {TAccessNeed::Read},
                   [](TSalonRouteContext& context, const TApiRequest&) {
                     return SendJson(BuildStateJson(context.store), 200);
                   }});
}

}  // namespace tavora
