// The four management reports (daily closing, commission statement, top services and retail,
// client summary) as HTML fragments, and a report written to a standalone page.
//
// Reports read the database directly; every call must hold the API lock like any other store
// operation.
#pragma once

#include <string>

#include "store/records.h"

namespace tavora {
class TSalonSpaDB;
}

namespace tavora::documents {

// The report chosen by kind (trimmed, lower-cased): "commissions", "services", "clients", and
// the daily closing sheet for anything else. Prepared today with the stored settings.
std::string ReportHtml(TSalonSpaDB& store, const std::string& kind);

// The same with the settings and the date printed as prepared ("yyyy-mm-dd") given; the
// figures grid always counts today's bookings.
std::string ReportHtml(TSalonSpaDB& store, const TSalonSettings& settings, const std::string& kind,
                       const std::string& prepared_date);

// Writes the report as a standalone UTF-8 page (no byte-order mark, CR LF at the end) to
// file_path, creating its folder; an existing file is replaced whole. Raises on any failure;
// a failed write leaves the earlier file of that name as it was.
bool ExportReportFile(TSalonSpaDB& store, const std::string& kind, const std::string& file_path);

}  // namespace tavora::documents
