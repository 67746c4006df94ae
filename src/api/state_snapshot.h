// GET "/api/state": everything the user interface renders, in one JSON object.
#pragma once

#include <string>

#include "api/salon_routes.h"
#include "common/json_read.h"
#include "store/records.h"

namespace tavora {

class TSalonSpaDB;
struct TStateSnapshotData;

// The snapshot text: settings, kpis, categoryBreakdown, progress, stylists, services, products,
// bookings (120, open first), recentSales (80 newest), payouts (60 newest). Read in one read
// transaction, so no write of any connection lands between its queries.
std::string BuildStateJson(TSalonSpaDB& store);

// The snapshot text of data already read.
std::string StateJson(const TStateSnapshotData& data);

// Adds GET "/api/state" to the salon route table.
void AddStateRoutes(TRouteTable& table, TSalonStage& stage);

// The "settings" object of the snapshot.
Json SettingsJson(const TSalonSettings& settings);

// Appends one milestone object {code, title, desc, icon, unlocked} to list.
void AddMilestone(Json& list, const std::string& code, const std::string& title,
                  const std::string& desc, const std::string& icon, bool unlocked);

}  // namespace tavora
