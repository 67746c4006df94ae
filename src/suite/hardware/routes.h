// The hardware routes: the printer and modem scan, printing text or the test page, and the
// cash-drawer kick.
#pragma once

#include <cstddef>
#include <string>

#include "suite/suite_routes.h"

namespace tavora {

class THardwareCache;
class TJsonStores;
struct TDeploymentSettings;
struct TShopIdentity;

// What the hardware routes use; references to the manager's services, which outlive the rows.
struct THardwareServices {
  TJsonStores& stores;                    // the modem port and default printer settings
  THardwareCache& cache;                  // keeps the last scan for the info route
  const TShopIdentity& shop;              // the test page's name and machine id; print files
  const TDeploymentSettings& deployment;  // the vendor website on the test page
};

// Largest print content accepted, counted in bytes as sent.
inline constexpr size_t kMaxPrintContentBytes = 1024 * 1024;

// Scans printers and modems holding no lock (it takes up to seconds), keeps the answer as the
// hardware cache and returns it. Never fails.
std::string HardwareScan(const THardwareServices& hardware);

// Prints the request's content, or the test page when the content is blank.
TApiReply PrintContent(const THardwareServices& hardware, const Json& body);

// Sends the drawer kick as a raw job to the request's printer (the system default when none).
TApiReply OpenCashDrawer(const Json& body);

void AddHardwareRoutes(TRouteTable& table, const THardwareServices& hardware);

}  // namespace tavora
