#include "suite/hardware/routes.h"

#include "common/clock.h"
#include "common/text.h"
#include "http/refusal.h"
#include "platform/printers.h"
#include "suite/hardware/cash_drawer.h"
#include "suite/hardware/hardware_scan.h"
#include "suite/hardware/print_file.h"
#include "suite/hardware/print_text.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

const TRefusal kContentTooLarge{TRefusalKind::Unprocessable,
                                "Print content is too large (at most 1 MiB)."};

// One saved integration setting, trimmed.
std::string IntegrationSetting(TTavoraManager& manager, const char* name) {
  return Trim(JsonTextOr(manager.LoadJsonStore(TStore::Integrations), name, ""));
}

TApiReply PrintReply(const TPrintOutcome& outcome, const std::string& printer_name) {
  if (outcome.ok) {
    std::string shown = printer_name.empty() ? "System Default Printer" : printer_name;
    return SendJsonValue(
        Json{{"ok", true}, {"message", "Sent print job cleanly to " + shown + "."}});
  }
  std::string cause = outcome.error.empty() ? "No active printer queue" : outcome.error;
  return RefusalAnswer(
      {TRefusalKind::Unprocessable, "Printer spooler could not dispatch job (" + cause +
                                        "). Check that a printer is connected and online."});
}

// What the test page shows; the manager's fields are fixed for its life, so no lock is needed.
TTestPageFields TestPageFields(const TTavoraManager& manager, const std::string& title,
                               const std::string& printer_name) {
  return {manager.AppName(), title,        manager.MachineId(),
          NowTimestamp(),    printer_name, manager.Deployment().vendorWebsite};
}

}  // namespace

std::string HardwareScan(TTavoraManager& manager) {
  std::string answer = ScanHardware(IntegrationSetting(manager, "modemPort"));
  manager.Hardware().Store(answer);
  return answer;
}

TApiReply PrintContent(TTavoraManager& manager, const Json& body) {
  std::string content = JsonTextOr(body, "content", "");
  if (content.size() > kMaxPrintContentBytes) return RefusalAnswer(kContentTooLarge);
  std::optional<std::string> sent_printer = JsonText(body, "printerName");
  std::string printer_name =
      sent_printer ? Trim(*sent_printer) : IntegrationSetting(manager, "defaultPrinter");
  std::string title =
      CleanPrintTitle(JsonTextOr(body, "title", DefaultPrintTitle(manager.AppName())));

  std::string bytes = ComposePrintFile(content, TestPageFields(manager, title, printer_name));
  // The file holds customer names: it lives only until the scheduler has the job.
  TPrintFile file(manager.BaseDir() + "updates/", bytes);
  return PrintReply(PrintFile(printer_name, file.Path(), title), printer_name);
}

TApiReply OpenCashDrawer(const Json& body) {
  std::string printer_name = Trim(JsonTextOr(body, "printerName", ""));
  // Raw, so no filter or driver can drop the kick and still report success.
  return PrintReply(PrintRaw(printer_name, kDrawerKickBytes, "Cash Drawer"), printer_name);
}

void AddHardwareRoutes(TRouteTable& table, TTavoraManager& manager) {
  const TRouteHandler handler = [&manager](const TRouteCall&) {
    return SendJson(HardwareScan(manager));
  };
  table.push_back(
      {"GET", "/api/tavora/hardware/scan", {TAccessNeed::Read}, TBodyKind::None, handler});
  table.push_back(
      {"POST", "/api/tavora/hardware/scan", {TAccessNeed::Read}, TBodyKind::Json, handler});
  // Printing was always a write for the staff-access gate: read-only accounts may not.
  table.push_back(
      {"POST",
       "/api/tavora/hardware/print",
       {TAccessNeed::Create},
       TBodyKind::Json,
       [&manager](const TRouteCall& request) { return PrintContent(manager, request.body); }});
  table.push_back({"POST",
                   "/api/tavora/hardware/cash-drawer",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [](const TRouteCall& request) { return OpenCashDrawer(request.body); }});
}

}  // namespace tavora
