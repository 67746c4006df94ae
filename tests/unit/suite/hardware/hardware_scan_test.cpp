/*
 * Tests the hardware scan answer: the JSON builder keeps member order and fills empty printer and
 * modem fields with fixed defaults, and the scan reads print queues from a scheduler reached
 * through the client environment and probes a saved modem port plus a device folder. A test
 * scheduler and a simulated modem take the place of real devices. Each scan gets an empty
 * temporary device folder, removed right after, so only the given port can yield a modem.
 */
#include "suite/hardware/hardware_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/cups_scheduler.h"
#include "support/simulated_modem.h"

namespace tavora {
namespace {

// An empty printer name and port become "Windows Printer" and "USB/Spooler" while the status is
// kept; an all-empty modem becomes model "USB GSM Modem", port "COM1" and status "Detected", with
// the IMEI left empty.
TEST(ScanAnswerTest, MembersInOrderWithDefaultsForEmptyValues) {
  std::vector<TPrinterDestination> printers = {
      {"front", "usb://EPSON/TM-T20", true, "Ready"},
      {"", "", false, "Offline"},
  };
  std::vector<TModemEntry> modems = {{"E173", "/dev/ttyUSB0", "356938035643809", "Ready"},
                                     {"", "", "", ""}};
  EXPECT_EQ(
      ScanAnswerJson("2026-03-01 09:05:07", printers, modems),
      R"({"ok":true,"scannedAt":"2026-03-01 09:05:07","printers":[)"
      R"({"name":"front","port":"usb://EPSON/TM-T20","isDefault":true,"status":"Ready"},)"
      R"({"name":"Windows Printer","port":"USB/Spooler","isDefault":false,"status":"Offline"}],)"
      R"("modems":[{"model":"E173","port":"/dev/ttyUSB0","imei":"356938035643809","status":"Ready"},)"
      R"({"model":"USB GSM Modem","port":"COM1","imei":"","status":"Detected"}]})");
}

TEST(HardwareScanTest, NoSchedulerAndNoPortsGiveTwoEmptyLists) {
  // Pointing the client at a free loopback port leaves no scheduler to answer, and the scan must
  // still succeed with two empty lists.
  testing::TCupsClientEnvironment no_scheduler("127.0.0.1:" +
                                               std::to_string(testing::FreeLoopbackPort()));
  std::string empty_dev = testing::MakeTempFolder("dev");
  std::string answer = ScanHardware("", empty_dev);
  std::filesystem::remove_all(empty_dev);
  // scannedAt comes from the clock at scan time, so it is matched by shape only.
  EXPECT_TRUE(std::regex_match(
      answer, std::regex(R"(\{"ok":true,"scannedAt":"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d",)"
                         R"("printers":\[\],"modems":\[\]\})")))
      << answer;
}

TEST(HardwareScanTest, ListsTheSchedulersQueuesAndTheSavedModemPort) {
  testing::TCupsScheduler scheduler({{"front", true}});
  testing::TCupsClientEnvironment client(scheduler.Address());
  testing::TSimulatedModem modem;
  std::string empty_dev = testing::MakeTempFolder("dev");
  // The saved port is probed even though the device folder holds nothing.
  std::string answer = ScanHardware(modem.PortPath(), empty_dev);
  std::filesystem::remove_all(empty_dev);
  EXPECT_NE(answer.find(R"("printers":[{"name":"front","port":")" + scheduler.DeviceUri("front") +
                        R"(","isDefault":true,"status":"Ready"}])"),
            std::string::npos)
      << answer;
  EXPECT_NE(answer.find(R"("modems":[{"model":"E173","port":")" + modem.PortPath() +
                        R"(","imei":"356938035643809","status":"Ready"}])"),
            std::string::npos)
      << answer;
}

}  // namespace
}  // namespace tavora
