/*
 * Registers the hardware HTTP routes and implements their handlers: a printer and modem scan whose
 * answer replaces the shared hardware cache, a print of request content through a temporary print
 * file, and a raw cash-drawer kick. The print and drawer handlers both turn the printer layer's
 * outcome into a reply through PrintReply, so success and failure read the same for both. The scan
 * and print handlers capture THardwareServices by value, but it is a struct of references, so the
 * services it names must outlive the route table. Print content is checked against the byte limit
 * before anything is composed or written.
 */
#include "suite/hardware/routes.h"

#include "common/clock.h"
#include "common/text.h"
#include "http/refusal.h"
#include "platform/printers.h"
#include "suite/deployment.h"
#include "suite/hardware/cash_drawer.h"
#include "suite/hardware/hardware_scan.h"
#include "suite/hardware/print_file.h"
#include "suite/hardware/print_text.h"
#include "suite/hardware_cache.h"
#include "suite/json_stores.h"
#include "suite/shop_identity.h"

namespace tavora {
namespace {

// The message states the limit in words, so it must change together with kMaxPrintContentBytes.
const TRefusal kContentTooLarge{TRefusalKind::Unprocessable,
                                "Print content is too large (at most 1 MiB)."};

// One saved integration setting, trimmed.
std::string IntegrationSetting(TJsonStores& stores, const char* name) {
  // The store is loaded on every call, so the setting saved most recently is the one used; an
  // absent member reads as empty.
  return Trim(JsonTextOr(stores.Load(TStore::Integrations), name, ""));
}

// An empty printer name means the job went to the system default, so success names that instead; a
// failure with no error text from the printer layer gets a generic cause.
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

// What the test page shows; the identity and settings are fixed for the program's life, so no
// lock is needed.
TTestPageFields TestPageFields(const THardwareServices& hardware, const std::string& title,
                               const std::string& printer_name) {
  // Brace initialisation, so the order must follow TTestPageFields' declaration; the timestamp is
  // taken when the page is composed.
  return {hardware.shop.name, title,        hardware.shop.machine_id,
          NowTimestamp(),     printer_name, hardware.deployment.vendorWebsite};
}

}  // namespace

// The cache is replaced on every scan, so the info route shows the latest answer.
std::string HardwareScan(const THardwareServices& hardware) {
  std::string answer = ScanHardware(IntegrationSetting(hardware.stores, "modemPort"));
  hardware.cache.Store(answer);
  return answer;
}

TApiReply PrintContent(const THardwareServices& hardware, const Json& body) {
  std::string content = JsonTextOr(body, "content", "");
  // Counted on the text before any trimming; an absent content reads as empty and passes.
  if (content.size() > kMaxPrintContentBytes) return RefusalAnswer(kContentTooLarge);
  std::optional<std::string> sent_printer = JsonText(body, "printerName");
  // A printerName present in the body overrides the saved default even when blank: trimmed to
  // empty, it reaches the printer layer as the system default, and PrintReply says so.
  std::string printer_name =
      sent_printer ? Trim(*sent_printer) : IntegrationSetting(hardware.stores, "defaultPrinter");
  std::string title =
      CleanPrintTitle(JsonTextOr(body, "title", DefaultPrintTitle(hardware.shop.name)));

  std::string bytes = ComposePrintFile(content, TestPageFields(hardware, title, printer_name));
  // The file holds customer names: it lives only until the scheduler has the job.
  TPrintFile file(hardware.shop.base_dir + "updates/", bytes);
  return PrintReply(PrintFile(printer_name, file.Path(), title), printer_name);
}

TApiReply OpenCashDrawer(const Json& body) {
  // Unlike PrintContent, the saved default printer is not consulted: an absent or blank name
  // passes on as empty.
  std::string printer_name = Trim(JsonTextOr(body, "printerName", ""));
  // Raw, so no filter or driver can drop the kick and still report success.
  return PrintReply(PrintRaw(printer_name, kDrawerKickBytes, "Cash Drawer"), printer_name);
}

void AddHardwareRoutes(TRouteTable& table, const THardwareServices& hardware) {
  // One handler serves both the GET and POST scan rows; it ignores the request, so a POST body is
  // never read.
  const TRouteHandler handler = [hardware](const TRouteCall&) {
    return SendJson(HardwareScan(hardware));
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
       [hardware](const TRouteCall& request) { return PrintContent(hardware, request.body); }});
  // Opening the drawer needs the same Create access as printing, while scanning needs only Read.
  table.push_back({"POST",
                   "/api/tavora/hardware/cash-drawer",
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [](const TRouteCall& request) { return OpenCashDrawer(request.body); }});
}

}  // namespace tavora
