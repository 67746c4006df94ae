// Dashboard figures: the shop's running totals over sales, payouts, bookings and catalogue.
#pragma once

#include <map>
#include <string>

namespace tavora {

class TSalonSpaDB;

// Sales figures of one stylist, rounded to cents.
struct TStylistSalesFigures {
  int sales_count = 0;
  double service_revenue_kes = 0;
  // Their sales' commission; in the dashboard's figures (TSalonKpis) also their shares and
  // reversals in the ledger.
  double earned_commission_kes = 0;
};

// One field per member of the "kpis" object, in its order. Amounts are in KES, rounded to
// cents.
struct TSalonKpis {
  // Takings net of refunds: a refund counts on the day it was made (see credit notes).
  double total_revenue_kes = 0;
  double today_revenue_kes = 0;
  double service_revenue_kes = 0;
  double retail_revenue_kes = 0;
  double total_commission_earned_kes = 0;
  double total_commission_paid_kes = 0;
  double commission_due_kes = 0;    // earned - paid, never below 0
  int bookings_today_count = 0;     // dated today and not cancelled
  int upcoming_bookings_count = 0;  // BOOKED or IN_CHAIR, any date
  int completed_bookings_count = 0;
  int clients_count = 0;  // distinct phone (or name without phone) over sales and bookings
  int sales_count = 0;
  int stylist_count = 0;  // active
  int service_count = 0;  // active
  int product_count = 0;
  int low_stock_count = 0;  // stock at or below the reorder level
  // Each net of the refunds paid out that way.
  double mpesa_total_kes = 0;
  double cash_total_kes = 0;  // cash kept: cash tendered minus change, per sale
  double card_total_kes = 0;
  double stock_retail_val_kes = 0;
  // By stylist_id (0 = house sales). Read in the same pass over the sales as the totals, so the
  // state snapshot needs no second pass for its stylist list.
  std::map<int, TStylistSalesFigures> stylist_sales;
  // Service revenue by service_category, unrounded; only categories with service revenue.
  std::map<std::string, double> category_service_revenue;
};

TSalonKpis LoadKpis(TSalonSpaDB& store);

}  // namespace tavora
