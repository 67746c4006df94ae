#include "store/kpis.h"

#include <string>

#include "common/clock.h"
#include "common/money.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

double Money(SQLite::Statement& q, const char* column) {
  return RoundMoney(q.getColumn(column).getDouble());
}

// Read from the sales_day index: only today's sales are visited.
double TodayRevenue(TSalonSpaDB& store, const std::string& today) {
  SQLite::Statement q(store.Connection(),
                      "SELECT COALESCE(SUM(total_amount_kes), 0) FROM sales WHERE sale_date = :d;");
  q.bind(":d", today);
  q.executeStep();
  return RoundMoney(q.getColumn(0).getDouble());
}

// One grouped pass over the figures index gives every stylist's figures and the revenue by
// service category; the shop's totals are the sums of the groups.
void LoadSalesFigures(TSalonSpaDB& store, TSalonKpis& k) {
  SQLite::Statement q(
      store.Connection(),
      "SELECT stylist_id, service_category, COUNT(*) AS cnt,   "
      "COALESCE(SUM(total_amount_kes), 0) AS rev,   "
      "COALESCE(SUM(service_amount_kes), 0) AS srv_rev,   "
      "COALESCE(SUM(product_amount_kes), 0) AS prd_rev,   "
      "COALESCE(SUM(commission_kes), 0) AS comm_tot,   "
      "COALESCE(SUM(mpesa_amount_kes), 0) AS mp_tot,   "
      "COALESCE(SUM(CASE WHEN cash_amount_kes > change_given_kes THEN cash_amount_kes - "
      "change_given_kes ELSE 0 END), 0) AS cash_tot,   "
      "COALESCE(SUM(card_amount_kes), 0) AS card_tot FROM sales GROUP BY stylist_id, "
      "service_category;");
  double rev = 0, srv = 0, prd = 0, comm = 0, mpesa = 0, cash = 0, card = 0;
  while (q.executeStep()) {
    const int count = q.getColumn("cnt").getInt();
    const double group_srv = q.getColumn("srv_rev").getDouble();
    const double group_comm = q.getColumn("comm_tot").getDouble();
    TStylistSalesFigures& stylist = k.stylist_sales[q.getColumn("stylist_id").getInt()];
    stylist.sales_count += count;
    stylist.service_revenue_kes += group_srv;
    stylist.earned_commission_kes += group_comm;
    // Service amounts are never negative (every billed line is above zero), so a category
    // has a sale with a service amount exactly when its sum is above zero.
    if (group_srv > 0)
      k.category_service_revenue[q.getColumn("service_category").getString()] += group_srv;
    k.sales_count += count;
    rev += q.getColumn("rev").getDouble();
    srv += group_srv;
    prd += q.getColumn("prd_rev").getDouble();
    comm += group_comm;
    mpesa += q.getColumn("mp_tot").getDouble();
    cash += q.getColumn("cash_tot").getDouble();
    card += q.getColumn("card_tot").getDouble();
  }
  for (auto& [id, stylist] : k.stylist_sales) {
    stylist.service_revenue_kes = RoundMoney(stylist.service_revenue_kes);
    stylist.earned_commission_kes = RoundMoney(stylist.earned_commission_kes);
  }
  k.total_revenue_kes = RoundMoney(rev);
  k.service_revenue_kes = RoundMoney(srv);
  k.retail_revenue_kes = RoundMoney(prd);
  k.total_commission_earned_kes = RoundMoney(comm);
  k.mpesa_total_kes = RoundMoney(mpesa);
  k.cash_total_kes = RoundMoney(cash);
  k.card_total_kes = RoundMoney(card);
}

void LoadBookingCounts(TSalonSpaDB& store, const std::string& today, TSalonKpis& k) {
  SQLite::Statement q(
      store.Connection(),
      "SELECT   COALESCE(SUM(CASE WHEN booking_date = '" + today +
          "' AND status <> 'CANCELLED' THEN 1 ELSE 0 END), 0) AS b_today,   "
          "COALESCE(SUM(CASE WHEN status IN ('BOOKED', 'IN_CHAIR') THEN 1 ELSE 0 END), 0) AS "
          "b_up,   COALESCE(SUM(CASE WHEN status = 'COMPLETED' THEN 1 ELSE 0 END), 0) AS b_done "
          "FROM bookings;");
  q.executeStep();
  k.bookings_today_count = q.getColumn("b_today").getInt();
  k.upcoming_bookings_count = q.getColumn("b_up").getInt();
  k.completed_bookings_count = q.getColumn("b_done").getInt();
}

// A client is the phone number, or the name when there is no phone, trimmed and in lower case;
// one person in a sale and a booking counts once. The key depends only on the phone and name,
// so the distinct pairs are collected first (from an index) and only they are keyed.
int CountClients(TSalonSpaDB& store) {
  return static_cast<int>(store.QueryInt(
      "SELECT COUNT(*) AS cnt FROM ("
      "  SELECT LOWER(TRIM(COALESCE(NULLIF(client_phone, ''), client_name))) AS ckey "
      "  FROM (SELECT DISTINCT client_phone, client_name FROM sales) "
      "  WHERE TRIM(client_name) <> '' "
      "  UNION "
      "  SELECT LOWER(TRIM(COALESCE(NULLIF(client_phone, ''), client_name))) AS ckey "
      "  FROM bookings WHERE TRIM(client_name) <> '' );"));
}

void LoadProductFigures(TSalonSpaDB& store, TSalonKpis& k) {
  SQLite::Statement q(store.Connection(),
                      "SELECT COUNT(*) AS cnt,   COALESCE(SUM(CASE WHEN stock_qty <= "
                      "reorder_level THEN 1 ELSE 0 END), 0) AS low_cnt,   "
                      "COALESCE(SUM(stock_qty * selling_price_kes), 0) AS ret_val FROM products;");
  q.executeStep();
  k.product_count = q.getColumn("cnt").getInt();
  k.low_stock_count = q.getColumn("low_cnt").getInt();
  k.stock_retail_val_kes = Money(q, "ret_val");
}

}  // namespace

TSalonKpis LoadKpis(TSalonSpaDB& store) {
  const std::string today = TodayDate();
  TSalonKpis k;
  LoadSalesFigures(store, k);
  k.today_revenue_kes = TodayRevenue(store, today);
  k.total_commission_paid_kes = RoundMoney(store.QueryDouble(
      "SELECT COALESCE(SUM(amount_kes), 0) AS paid_tot FROM commission_payouts;"));
  const double due = RoundMoney(k.total_commission_earned_kes - k.total_commission_paid_kes);
  k.commission_due_kes = due < 0 ? 0 : due;
  LoadBookingCounts(store, today, k);
  k.clients_count = CountClients(store);
  k.stylist_count =
      static_cast<int>(store.QueryInt("SELECT COUNT(*) AS cnt FROM stylists WHERE active = 1;"));
  k.service_count =
      static_cast<int>(store.QueryInt("SELECT COUNT(*) AS cnt FROM services WHERE active = 1;"));
  LoadProductFigures(store, k);
  return k;
}

}  // namespace tavora
