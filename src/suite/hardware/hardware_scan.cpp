/*
 * Turns printer and modem lists into the compact JSON answer of the hardware scan, putting display
 * defaults in place of empty fields. ScanHardware lists printers on a separate thread while this
 * thread probes the serial ports, then joins both and stamps the answer.
 */
#include "suite/hardware/hardware_scan.h"

#include <future>

#include "common/clock.h"
#include "common/json_read.h"
#include "platform/serial.h"

namespace tavora {
namespace {

// Returns a reference to one of its arguments. The callers here copy it into the JSON within the
// same expression, while the temporary fallback strings are still alive.
const std::string& Or(const std::string& value, const std::string& fallback) {
  return value.empty() ? fallback : value;
}

Json PrinterJson(const TPrinterDestination& printer) {
  Json item = Json::object();
  item["name"] = Or(printer.name, "Windows Printer");
  item["port"] = Or(printer.device_uri, "USB/Spooler");
  // isDefault needs no fallback, and imei below is passed through even when empty.
  item["isDefault"] = printer.is_default;
  item["status"] = Or(printer.status, "Ready");
  return item;
}

Json ModemJson(const TModemEntry& modem) {
  Json item = Json::object();
  item["model"] = Or(modem.model, "USB GSM Modem");
  item["port"] = Or(modem.port, "COM1");
  item["imei"] = modem.imei;
  item["status"] = Or(modem.status, "Detected");
  return item;
}

}  // namespace

std::string ScanAnswerJson(const std::string& scanned_at,
                           const std::vector<TPrinterDestination>& printers,
                           const std::vector<TModemEntry>& modems) {
  Json answer = Json::object();
  answer["ok"] = true;
  answer["scannedAt"] = scanned_at;
  answer["printers"] = Json::array();
  for (const auto& printer : printers) answer["printers"].push_back(PrinterJson(printer));
  answer["modems"] = Json::array();
  for (const auto& modem : modems) answer["modems"].push_back(ModemJson(modem));
  return CompactJson(answer);
}

std::string ScanHardware(const std::string& modem_port, const std::string& dev_root) {
  // Started first so that its time overlaps the modem probing. get() below waits for it and would
  // rethrow anything ListPrinters throws.
  auto printers = std::async(std::launch::async, ListPrinters);
  std::vector<TModemEntry> modems = ProbeModems(ListSerialPorts(modem_port, dev_root));
  // The time is taken after both lists are done, so scannedAt marks the end of the scan.
  return ScanAnswerJson(NowTimestamp(), printers.get(), modems);
}

}  // namespace tavora
