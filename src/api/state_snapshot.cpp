/*
 * Builds the dashboard's state snapshot as one JSON text: settings, KPIs, a category breakdown, a
 * progress score with milestones, and record lists drawn through their table maps. StateAnswer
 * serves it for GET "/api/state" with an ETag made from the records version and today's date. It
 * answers 304 without building the text when the poll already names that tag. The route runs on
 * the stage's read connection, so it never takes the salon lock.
 */
#include "api/state_snapshot.h"

#include <algorithm>
#include <vector>

#include "api/state_tag.h"
#include "common/clock.h"
#include "common/json_read.h"
#include "common/money.h"
#include "http/entity_tag.h"
#include "store/kpis.h"
#include "store/products.h"
#include "store/state_snapshot_data.h"
#include "store/table_maps.h"
#include "store/working_hours.h"

namespace tavora {
namespace {

// Retail revenue at or below this counts as none, so sub-cent dust adds no Retail row.
constexpr double kPresentAmount = 0.009;

// One object per record, from the record's column map.
template <typename R>
Json ListJson(const TTableMap<R>& map, const std::vector<R>& records) {
  Json list = Json::array();
  for (const R& record : records) list.push_back(RecordJson(map, record));
  return list;
}

// Like ListJson, but each product also carries IsLowStock's verdict.
Json ProductsJson(const std::vector<TProductRecord>& products) {
  Json list = Json::array();
  for (const TProductRecord& product : products) {
    Json object = RecordJson(kProductTable, product);
    object["isLowStock"] = IsLowStock(product);
    list.push_back(std::move(object));
  }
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
  // Copies the map into a vector and sorts by amount, highest first. stable_sort keeps map order
  // among equal amounts. With 500, 300, 300, 200, 100 and 50, the 50 is dropped. Category amounts
  // are rounded, but the retail amount is sent as stored.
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
  // The score starts at 20 and adds 25 for any stylist, 20 for any upcoming or completed booking,
  // 25 for any sale, and 10 once more than 0.01 KES commission is paid. Stylists and sales alone
  // give 70; all four give 100.
  const bool team = k.stylist_count > 0;
  const bool bookings = k.upcoming_bookings_count + k.completed_bookings_count > 0;
  const bool sales = k.sales_count > 0;
  const bool paid = k.total_commission_paid_kes > 0.01;
  int health = 20 + (team ? 25 : 0) + (bookings ? 20 : 0) + (sales ? 25 : 0) + (paid ? 10 : 0);
  if (health > 100) health = 100;
  // Only stylists and sales decide the status; having no stylists wins even when sales exist.
  const char* status = !team    ? "Add Stylists & Barbers"
                       : !sales ? "Chairs Ready for Clients"
                                : "Salon Floor Active";
  Json milestones = Json::array();
  // The M-Pesa milestone is always unlocked; the others follow the flags above.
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

}  // namespace

Json SettingsJson(const TSalonSettings& s) {
  return RecordJson(kSettingsTable, s);
}

void AddMilestone(Json& list, const std::string& code, const std::string& title,
                  const std::string& desc, const std::string& icon, bool unlocked) {
  list.push_back(
      {{"code", code}, {"title", title}, {"desc", desc}, {"icon", icon}, {"unlocked", unlocked}});
}

// StateJson takes only the loaded data, so formatting itself does no store reads.
std::string BuildStateJson(TSalonSpaDB& store) {
  return StateJson(LoadStateSnapshotData(store));
}

std::string StateJson(const TStateSnapshotData& d) {
  Json state = Json::object();
  state["settings"] = SettingsJson(d.settings);
  state["kpis"] = KpisJson(d.kpis);
  state["categoryBreakdown"] = CategoryBreakdownJson(d.kpis);
  state["progress"] = ProgressJson(d.kpis);
  state["stylists"] = ListJson(kStylistTable, d.stylists);
  // Working hours are added afterwards by position, which relies on ListJson keeping the stylists'
  // order.
  for (size_t i = 0; i < d.stylists.size(); ++i)
    state["stylists"][i]["workingHours"] = WorkingHoursJson(d.stylists[i].working_hours);
  state["services"] = ListJson(kServiceTable, d.services);
  state["products"] = ProductsJson(d.products);
  state["bookings"] = ListJson(kBookingTable, d.bookings);
  state["recentSales"] = ListJson(kSaleTable, d.recent_sales);
  state["payouts"] = ListJson(kPayoutTable, d.payouts);
  // Text that is not valid UTF-8 (restored from elsewhere) is replaced, never fails the page.
  return CompactJson(state);
}

namespace {

// The snapshot with its tag; 304 without reading the records when the poll names the tag.
// Runs inside the route's read transaction, so the tag and the text come from one snapshot.
TApiReply StateAnswer(TSalonSpaDB& store, const TApiRequest& request) {
  // Without a records version the tag is empty, so no 304 is sent and no ETag is set.
  const std::optional<TRecordsVersion> version = store.RecordsVersion();
  const std::string day = TodayDate();
  const std::string tag = version ? StateTag(*version, day) : "";
  // The day is part of the tag, so a held snapshot stops matching at midnight even if no record
  // changed, since today's figures move with the date.
  if (!tag.empty() && IfNoneMatchNames(request.HeaderValues("If-None-Match"), tag))
    return NotModified(tag);
  TApiReply reply = SendJson(BuildStateJson(store));
  // The text read "today" after day was taken: should midnight have passed since, its figures
  // may be the next day's, and it goes out without a tag.
  if (!tag.empty() && TodayDate() == day) reply.headers.emplace("ETag", tag);
  return reply;
}

}  // namespace

// Needs only Read access. The raw request is passed on so StateAnswer can see If-None-Match.
void AddStateRoutes(TRouteTable& table, TSalonStage& stage) {
  table.push_back(stage.Read("/api/state", {TAccessNeed::Read},
                             [](TSalonRouteContext& context, const TRouteCall& call) {
                               return StateAnswer(context.store, call.raw);
                             }));
}

}  // namespace tavora
