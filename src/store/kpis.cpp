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

// Read from the sales_period index: only today's sales are visited.
double TodayRevenue(TSalonSpaDB& store, const std::string& today) {
  SQLite::Statement q(store.Connection(),
                      "SELECT COALESCE(SUM(total_amount_kes), 0) FROM sales WHERE sale_date = :d;");
  q.bind(":d", today);
  q.executeStep();
  return RoundMoney(q.getColumn(0).getDouble());
}

// Money refunded by each way it left the till, over all days, and today's refunds.
struct TRefundTotals {
  double total = 0, today = 0, cash = 0, mpesa = 0, card = 0;
};

// Read from the credit_notes_day index (refund_date, method, amount_kes) alone.
TRefundTotals LoadRefundTotals(TSalonSpaDB& store, const std::string& today) {
  SQLite::Statement q(store.Connection(),
                      "SELECT method, COALESCE(SUM(amount_kes), 0), COALESCE(SUM(CASE WHEN "
                      "refund_date = :d THEN amount_kes ELSE 0 END), 0) FROM credit_notes "
                      "GROUP BY method;");
  q.bind(":d", today);
  TRefundTotals refunds;
  while (q.executeStep()) {
    const std::string method = q.getColumn(0).getString();
    const double amount = q.getColumn(1).getDouble();
    refunds.total += amount;
    refunds.today += q.getColumn(2).getDouble();
    if (method == "cash")
      refunds.cash += amount;
    else if (method == "mpesa")
      refunds.mpesa += amount;
    else if (method == "card")
      refunds.card += amount;
  }
  return refunds;
}

// A refund counts on the day it is made, by the way the money left: the sale's own day keeps its
// gross, and today's and the total takings, and the cash, M-Pesa and card totals, are net.
void NetOfRefunds(const TRefundTotals& refunds, TSalonKpis& k) {
  k.total_revenue_kes = RoundMoney(k.total_revenue_kes - refunds.total);
  k.today_revenue_kes = RoundMoney(k.today_revenue_kes - refunds.today);
  k.cash_total_kes = RoundMoney(k.cash_total_kes - refunds.cash);
  k.mpesa_total_kes = RoundMoney(k.mpesa_total_kes - refunds.mpesa);
  k.card_total_kes = RoundMoney(k.card_total_kes - refunds.card);
}

// The running totals hold the sums per stylist and service category, and the ledger's
// commission per stylist; the shop's totals are the sums of the groups.
void LoadSalesFigures(const TSalesFigures& figures, TSalonKpis& k) {
  double rev = 0, srv = 0, prd = 0, comm = 0, mpesa = 0, cash = 0, card = 0;
  for (const auto& [key, group] : figures.groups) {
    const double group_srv = group.service.Value();
    const double group_comm = group.commission.Value();
    TStylistSalesFigures& stylist = k.stylist_sales[key.first];
    stylist.sales_count += static_cast<int>(group.count);
    stylist.service_revenue_kes += group_srv;
    stylist.earned_commission_kes += group_comm;
    // Service amounts are never negative (every billed line is above zero), so a category
    // has a sale with a service amount exactly when its sum is above zero.
    if (group_srv > 0) k.category_service_revenue[key.second] += group_srv;
    k.sales_count += static_cast<int>(group.count);
    rev += group.revenue.Value();
    srv += group_srv;
    prd += group.product.Value();
    comm += group_comm;
    mpesa += group.mpesa.Value();
    cash += group.cash_kept.Value();
    card += group.card.Value();
  }
  // Shares of team lines and refund reversals are commission too; tips are not.
  for (const auto& [id, amount] : figures.ledger_commission) {
    k.stylist_sales[id].earned_commission_kes += amount;
    comm += amount;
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

// Three counts from the bookings_status index alone: today's bookings skip through the
// handful of statuses, the others read one status range each, never the booking rows.
void LoadBookingCounts(TSalonSpaDB& store, const std::string& today, TSalonKpis& k) {
  SQLite::Statement q(
      store.Connection(),
      "SELECT (SELECT COUNT(*) FROM bookings WHERE booking_date = :d AND status <> "
      "'CANCELLED'), (SELECT COUNT(*) FROM bookings WHERE status IN ('BOOKED', 'IN_CHAIR')), "
      "(SELECT COUNT(*) FROM bookings WHERE status = 'COMPLETED');");
  q.bind(":d", today);
  q.executeStep();
  k.bookings_today_count = q.getColumn(0).getInt();
  k.upcoming_bookings_count = q.getColumn(1).getInt();
  k.completed_bookings_count = q.getColumn(2).getInt();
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
  const TSalesFigures figures = store.SalesFigures();
  LoadSalesFigures(figures, k);
  k.today_revenue_kes = TodayRevenue(store, today);
  NetOfRefunds(LoadRefundTotals(store, today), k);
  k.total_commission_paid_kes = RoundMoney(store.QueryDouble(
      "SELECT COALESCE(SUM(amount_kes), 0) AS paid_tot FROM commission_payouts;"));
  const double due = RoundMoney(k.total_commission_earned_kes - k.total_commission_paid_kes);
  k.commission_due_kes = due < 0 ? 0 : due;
  LoadBookingCounts(store, today, k);
  // A client is the phone number, or the name when there is no phone, trimmed and in lower
  // case, over sales and bookings (see TRunningTotals).
  k.clients_count = figures.clients_count;
  k.stylist_count =
      static_cast<int>(store.QueryInt("SELECT COUNT(*) AS cnt FROM stylists WHERE active = 1;"));
  k.service_count =
      static_cast<int>(store.QueryInt("SELECT COUNT(*) AS cnt FROM services WHERE active = 1;"));
  LoadProductFigures(store, k);
  return k;
}

}  // namespace tavora
