// The management reports (daily closing, commission statement, top services and retail, client
// summary, period summary, stylist statement) as HTML fragments, and a report written to a
// standalone page. Pure rendering of what the store read (LoadReportData) for its period.
#pragma once

#include <string>

#include "store/report_data.h"

namespace tavora::documents {

// The report of data.kind, with data.settings, prepared today.
std::string ReportHtml(const TReportData& data);

// The same with the date printed as prepared ("yyyy-mm-dd") given; the figures grid always
// counts the bookings of the day the data was read.
std::string ReportHtml(const TReportData& data, const std::string& prepared_date);

// Writes the report as a standalone UTF-8 page (no byte-order mark, CR LF at the end) titled
// with kind as asked, to file_path, creating its folder; an existing file is replaced whole.
// Raises on any failure; a failed write leaves the earlier file of that name as it was.
bool ExportReportFile(const TReportData& data, const std::string& kind,
                      const std::string& file_path);

}  // namespace tavora::documents
