/*
 * Tests modem detection on serial ports: parsing the answers to the model and serial-number
 * queries, probing a single port, and probing a list of ports. Parsing is checked on raw answer
 * text with echo and OK lines included. Probes run against simulated modems that answer, stay
 * silent, or are locked by another descriptor, and each check records what was written to the
 * port.
 */
#include "suite/hardware/modem_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/simulated_modem.h"

namespace tavora {
namespace {

using testing::ModemAnswering;
using testing::SilentModem;
using testing::TSimulatedModem;

// Any answer without a run of fifteen digits, ERROR and empty text included, gives an empty IMEI.
TEST(ModemAnswerTest, ImeiIsTheFirstRunOfFifteenDigits) {
  struct {
    const char* answer;
    const char* imei;
  } cases[] = {
      {"AT+CGSN\r\r\n356938035643809\r\n\r\nOK\r\n", "356938035643809"},
      {"+CGSN: 490154203237518\r\nOK", "490154203237518"},
      {"12345678901234 and 356938035643809", "356938035643809"},  // 14 digits do not count
      {"3569380356438091234", "356938035643809"},                 // first fifteen of a longer run
      {"\r\nERROR\r\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(ExtractImei(c.answer), c.imei);
  }
}

// Only the echoed command line and lines that are exactly OK are dropped: lines that merely
// contain or start with OK, like NOKIA 12 and OKI Modem, stay. Remaining lines are joined with one
// space and outer spaces trimmed, so ERROR alone, or OK alone, gives empty.
TEST(ModemAnswerTest, ModelDropsTheEchoAndTheOkLineOnly) {
  struct {
    const char* answer;
    const char* model;
  } cases[] = {
      {"AT+GMM\r\r\nE173\r\n\r\nOK\r\n", "E173"},
      {"AT+GMM\r\r\nNOKIA 12\r\n\r\nOK\r\n", "NOKIA 12"},
      {"\r\nOKI Modem\r\nOK\r\n", "OKI Modem"},
      {"\r\nQuectel\r\nEC25\r\n\r\nOK\r\n", "Quectel EC25"},
      {"  SIM800 R14.18  \r\n", "SIM800 R14.18"},
      {"AT+GMM\r\r\nERROR\r\n", ""},
      {"AT+GMM\r\r\nOK\r\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(CleanModelAnswer(c.answer), c.model);
  }
}

TEST(ModemProbeTest, AnsweringModemGivesModelImeiAndReady) {
  TSimulatedModem modem(ModemAnswering("NOKIA 12", "356938035643809"));
  auto entry = ProbeModem(modem.PortPath());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->model, "NOKIA 12");
  EXPECT_EQ(entry->port, modem.PortPath());
  EXPECT_EQ(entry->imei, "356938035643809");
  EXPECT_EQ(entry->status, "Ready");
  // The probe sends the model query, then the serial-number query, each ending in CR LF, and
  // nothing more.
  EXPECT_EQ(modem.Received(), "AT+GMM\r\nAT+CGSN\r\n");
}

TEST(ModemProbeTest, SilentOrHeldPortsAreListedWithTheDefaultModel) {
  TSimulatedModem silent(SilentModem());
  // A silent modem is still listed, under a default model naming its port, with status Ready.
  auto quiet = ProbeModem(silent.PortPath());
  ASSERT_TRUE(quiet);
  EXPECT_EQ(quiet->model, "Serial / USB GSM Modem (" + silent.PortPath() + ")");
  EXPECT_EQ(quiet->imei, "");
  EXPECT_EQ(quiet->status, "Ready");

  TSimulatedModem held;
  // Another descriptor holds an exclusive flock; the probe must not write to that port, yet still
  // lists it with the default model.
  int owner = open(held.PortPath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(owner, LOCK_EX | LOCK_NB), 0);
  auto busy = ProbeModem(held.PortPath());
  close(owner);
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->model, "Serial / USB GSM Modem (" + held.PortPath() + ")");
  EXPECT_EQ(busy->imei, "");
  EXPECT_EQ(held.Received(), "");  // the other program's port was not written to
}

TEST(ModemProbeTest, NonTerminalsAreNotModems) {
  // /dev/null opens but is no terminal, and the missing path cannot be opened; neither is listed.
  EXPECT_FALSE(ProbeModem("/dev/null"));
  EXPECT_FALSE(ProbeModem("/nonexistent/ttyUSB0"));
}

TEST(ModemProbeTest, SeveralPortsKeepTheirOrder) {
  TSimulatedModem first(ModemAnswering("E173", "111111111111111"));
  TSimulatedModem second(ModemAnswering("SIM800", "222222222222222"));
  // Results keep the order given, not port order, and entries that are not modems are dropped.
  auto modems = ProbeModems({second.PortPath(), "/dev/null", first.PortPath()});
  ASSERT_EQ(modems.size(), 2u);
  EXPECT_EQ(modems[0].imei, "222222222222222");
  EXPECT_EQ(modems[1].imei, "111111111111111");
}

}  // namespace
}  // namespace tavora
