// The hardware routes: the printer and modem scan, printing text or the test page, and the
// cash-drawer kick.
#pragma once

#include <cstddef>
#include <string>

#include "suite/suite_routes.h"

namespace tavora {

// Largest print content accepted, counted in bytes as sent.
inline constexpr size_t kMaxPrintContentBytes = 1024 * 1024;

// Scans printers and modems without the manager lock (it takes up to seconds), keeps the answer
// as the hardware cache and returns it. Never fails.
std::string HardwareScan(TTavoraManager& manager);

// Prints the request's content, or the test page when the content is blank.
TApiReply PrintContent(TTavoraManager& manager, const Json& body);

// Sends the drawer kick as a raw job to the request's printer (the system default when none).
TApiReply OpenCashDrawer(const Json& body);

void AddHardwareRoutes(TRouteTable& table, TTavoraManager& manager);

}  // namespace tavora
