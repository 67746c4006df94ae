// The hardware scan: the print scheduler's queues and the modems on the serial ports, as the
// answer text that the scan route sends and the suite manager keeps as its hardware cache.
#pragma once

#include <string>
#include <vector>

#include "platform/printers.h"
#include "suite/hardware/modem_probe.h"

namespace tavora {

// Compact JSON, members in this order: ok (true), scannedAt, printers [{name, port, isDefault,
// status}], modems [{model, port, imei, status}]. An empty printer name reads "Windows Printer",
// an empty port "USB/Spooler"; an empty modem model reads "USB GSM Modem", port "COM1", status
// "Detected".
std::string ScanAnswerJson(const std::string& scanned_at,
                           const std::vector<TPrinterDestination>& printers,
                           const std::vector<TModemEntry>& modems);

// Lists the printers and probes the candidate serial ports (ListSerialPorts with the saved
// `modem_port`) at the same time, stamped with the local time. Never fails: a missing
// scheduler or unreadable port only leaves its list shorter. Takes about 400 ms when any port
// answers, at most the scheduler's 8-second limit. Thread-safe; two scans may run at once
// (a port being probed by one is listed as busy by the other).
std::string ScanHardware(const std::string& modem_port, const std::string& dev_root = "/dev");

}  // namespace tavora
