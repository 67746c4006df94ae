// What the four management reports show, read from the store in one read transaction.
#pragma once

#include <string>
#include <vector>

#include "store/kpis.h"
#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

enum class TReportKind { kDailyClosing, kCommissions, kServices, kClients };

// "commissions", "services", "clients" (trimmed, any letter case); the daily closing sheet for
// anything else.
TReportKind ReportKindOf(const std::string& kind);

// One service name and category over all sales with a service amount. Sums are unrounded.
struct TServicePerformanceRow {
  std::string service_name;  // "Salon Service" when the sale named none
  std::string category;      // "General" when the sale named none
  long long sessions = 0;
  double revenue_kes = 0;
  double commission_kes = 0;
};

// One client (phone, or trimmed lower-case name without a phone) over all sales.
struct TClientSummaryRow {
  std::string client_name;
  std::string phone;  // the largest phone seen; empty when none
  long long visits = 0;
  std::string last_visit;         // latest sale_date
  std::string preferred_stylist;  // the largest stylist name seen
  double total_spend_kes = 0;     // unrounded
};

// The settings and dashboard figures every report heads with, plus the lists of its kind;
// lists of other kinds stay empty.
struct TReportData {
  TReportKind kind = TReportKind::kDailyClosing;
  TSalonSettings settings;
  TSalonKpis kpis;
  std::vector<TSalonSaleRecord> recent_sales;    // daily closing: the 100 newest
  double mpesa_verified_kes = 0;                  // daily closing: paid through a verified prompt
  std::vector<TConfirmedPayment> unclaimed;       // daily closing: verified, on no sale yet
  std::vector<TStylistRecord> stylists;          // commissions: by earned commission, name
  std::vector<TCommissionPayoutRecord> payouts;  // commissions: the 40 newest
  std::vector<TServicePerformanceRow> services;  // services: 60, by revenue then sessions
  std::vector<TProductRecord> products;          // services: 60, by units sold then name
  std::vector<TClientSummaryRow> clients;        // clients: 100, by spend then visits
};

TReportData LoadReportData(TSalonSpaDB& store, const std::string& kind);

}  // namespace tavora
