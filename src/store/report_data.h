// What the management reports show, read from the store in one read transaction, for a period
// of days: the period's sales and refunds, and the lists of the report's kind.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/date_period.h"
#include "store/kpis.h"
#include "store/period_clients.h"
#include "store/period_takings.h"
#include "store/records.h"
#include "store/stylist_period.h"

namespace tavora {

class TSalonSpaDB;

enum class TReportKind {
  kDailyClosing,
  kCommissions,
  kServices,
  kClients,
  kPeriodSummary,
  kStylistStatement
};

// "commissions", "services", "clients", "period_summary", "stylist_statement" (trimmed, any
// letter case); the daily closing sheet for anything else.
TReportKind ReportKindOf(const std::string& kind);

// One service name and category over the period's sales with a service amount, rounded to cents.
struct TServicePerformanceRow {
  std::string service_name;  // "Salon Service" when the sale named none
  std::string category;      // "General" when the sale named none
  long long sessions = 0;
  double revenue_kes = 0;
  double commission_kes = 0;
};

// The settings, the dashboard figures and the period's takings every report heads with, plus
// the lists of its kind; lists of other kinds stay empty.
struct TReportData {
  TReportKind kind = TReportKind::kDailyClosing;
  TDatePeriod period;
  TSalonSettings settings;
  TSalonKpis kpis;  // all time and today: bookings, the commission due
  TPeriodTakings takings;
  double earned_commission_kes = 0;       // in the period, shares and reversals included
  int clients_count = 0;                   // distinct clients of the period's sales
  std::optional<double> previous_net_kes;  // a period report: the net of the period before
  std::vector<TSalonSaleRecord> recent_sales;  // daily closing: the period's 100 latest
  std::vector<TConfirmedPayment> unclaimed;    // daily closing: verified, on no sale yet
  // Daily closing and period summary: prices other than the catalogue's and bill discounts
  // (line_index -1) dated in the period, in the order they were made.
  std::vector<TPriceChangeRecord> price_changes;
  // Commissions: every stylist by the period's earned commission, then name.
  std::vector<TStylistRecord> stylists;
  std::vector<TCommissionPayoutRecord> payouts;  // commissions: the period's 40 latest
  std::vector<TServicePerformanceRow> services;  // services: 60, by revenue then sessions
  std::vector<TProductRecord> products;  // services: the shelf now; 60, by units sold, name
  std::vector<TClientSummaryRow> clients;  // clients: 100, by spend then visits
  std::vector<TStylistPeriodRow> statement;  // stylist statement: every stylist by name
};

TReportData LoadReportData(TSalonSpaDB& store, const std::string& kind,
                           const TDatePeriod& period);

// The report of today, as the reports show without a chosen period.
TReportData LoadReportData(TSalonSpaDB& store, const std::string& kind);

}  // namespace tavora
