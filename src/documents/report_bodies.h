// The body of each management report, between its header and its signature lines. Pure
// rendering of what the store read (LoadReportData); every text from the records is escaped.
#pragma once

#include <string>

#include "store/report_data.h"

namespace tavora::documents {

// Payment channels, the period's latest receipts, its discounts and the unclaimed payments.
std::string DailyClosingBody(const TReportData& data);
// The period's earned commission per stylist beside their balance now; the period's vouchers.
std::string CommissionsBody(const TReportData& data);
// The period's services, and the retail shelf as it stands.
std::string ServicesBody(const TReportData& data);
// The period's clients by spend.
std::string ClientsBody(const TReportData& data);
// Payment channels, takings by day and the period's discounts.
std::string PeriodSummaryBody(const TReportData& data);
// Services, shares, commission, tips and payouts per stylist in the period, and the balance
// each is owed now.
std::string StylistStatementBody(const TReportData& data);

}  // namespace tavora::documents
