// Text messages through a simulated GSM modem on a pseudo-terminal: the exchange on the line,
// the counts, the log entry, and the ports that must not be written to.
#include "suite/messaging/modem_sms.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/json_read.h"
#include "platform/serial.h"
#include "suite/messaging/routes.h"
#include "suite/tavora_manager.h"
#include "support/json_post.h"
#include "support/simulated_modem.h"
#include "support/suite_fixture.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TModemBehaviour;
using testing::TSimulatedModem;

// Short waits: the simulated modem answers at once, and a silent one need not be awaited long.
const TModemTiming kQuick{500, 30, 30, 60, 400};

// Builds the exact compact body that ModemSendSms answers with on every failure these tests
// provoke: a refusal, silence, a hang-up, a busy port, a plain file and a missing device. A test
// can then compare the whole reply as one string, which also pins the member order to ok, then
// error.
std::string DidNotRespond(const std::string& port) {
  return CompactJson(Json{{"ok", false},
                          {"error", "GSM Modem port " + port +
                                        " did not respond to AT+CMGS. Check SIM card & signal."}});
}

// Each test gets a fresh suite fixture. Its manager's stores go into ModemSendSms, and the SMS log
// is read back from those same stores, so a test sees only the entries its own sends made.
class ModemSmsTest : public ::testing::Test {
 protected:
  // Calls ModemSendSms directly with kQuick instead of going through the HTTP route, so a silent
  // modem costs only the short waits. The settings default to an empty object, which means no
  // saved port.
  TApiReply Send(const std::string& port, const std::string& recipients, const std::string& message,
                 const Json& settings = Json::object()) {
    return ModemSendSms(suite_.Manager().Stores(), settings, port, recipients, message, kQuick);
  }
  // One entry is expected per dispatch that sent at least one message, whatever the number of
  // recipients, and none when nothing went out.
  Json Log() { return suite_.Manager().LoadJsonStore(TStore::SmsLog); }

  testing::TSuiteFixture suite_;
};

// The port argument is empty, so the port comes from the saved modemPort, which is padded with
// spaces and must be trimmed. Each number form becomes +254…: 0700000001 drops its leading 0,
// 254700000002 gains a +, and "+254 700 000 003" loses its spaces. The trailing comma leaves an
// empty fourth piece, which counts toward totalCount 4 but never reaches the modem.
TEST_F(ModemSmsTest, SendsEachRecipientInTheInternationalFormAndLogsOnce) {
  TSimulatedModem modem;
  const std::string& port = modem.PortPath();
  TApiReply reply = Send("", "0700000001, 254700000002,+254 700 000 003,", "Tom's cut",
                         Json{{"modemPort", "  " + port + " "}});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body,
            CompactJson(Json{{"ok", true},
                             {"channel", "modem"},
                             {"sentCount", 3},
                             {"totalCount", 4},
                             {"message", "Sent 3/4 SMS via GSM Modem (" + port + ")."}}));
  EXPECT_EQ(modem.Messages(),
            (std::vector<std::string>{"+254700000001:Tom's cut", "+254700000002:Tom's cut",
                                      "+254700000003:Tom's cut"}));
  // The first 34 bytes are "AT+CMGF=1\r" (10 bytes) followed by the first AT+CMGS command with its
  // quoted number (24 bytes). This shows that text mode is set before the first number is sent.
  EXPECT_EQ(modem.Received().substr(0, 34), "AT+CMGF=1\rAT+CMGS=\"+254700000001\"\r");
  Json log = Log();
  ASSERT_EQ(log.size(), 1u);
  // createdAt is a timestamp that changes on every run, so it is removed before the exact
  // comparison.
  log[0].erase("createdAt");
  // The log keeps the total recipient count (4), not the sent count, while the summary carries the
  // 3/4 split.
  EXPECT_EQ(log[0], (Json{{"channel", "GSM Modem (" + port + ")"},
                          {"recipients", 4},
                          {"status", "Sent"},
                          {"summary", "Dispatched 3/4 SMS via GSM modem"}}));
}

TEST_F(ModemSmsTest, CountsOnlyTheRecipientsTheModemConfirmed) {
  TModemBehaviour partial;
  // The simulated modem refuses only this number. The other one is confirmed, so one message
  // counts as sent and the dispatch is still logged.
  partial.refused_numbers = {"+254700000002"};
  TSimulatedModem modem(partial);
  TApiReply reply = Send(modem.PortPath(), "0700000001,0700000002", "hi");
  EXPECT_EQ(reply.status, 200);
  Json answer = Json::parse(reply.body);
  EXPECT_EQ(answer["sentCount"], 1);
  EXPECT_EQ(answer["totalCount"], 2);
  EXPECT_EQ(Log().size(), 1u);
}

TEST_F(ModemSmsTest, AModemThatRefusesStaysSilentOrHangsUpSendsNothingAndLogsNothing) {
  TModemBehaviour refusing;
  refusing.refused_numbers = {"+254700000001"};
  TModemBehaviour hanging_up;
  hanging_up.hang_up_at_number = true;
  // Three ways to fail the only number: it is refused outright, the modem stays silent, or the
  // line hangs up when the number is sent. Each must give the same 422 reply.
  for (const TModemBehaviour& behaviour : {refusing, testing::SilentModem(), hanging_up}) {
    TSimulatedModem modem(behaviour);
    TApiReply reply = Send(modem.PortPath(), "0700000001", "hi");
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.body, DidNotRespond(modem.PortPath()));
  }
  // A hang-up on a port that is not the controlling terminal leaves this process running.
  EXPECT_TRUE(Log().empty());
}

TEST_F(ModemSmsTest, CtrlZAndEscNeverReachTheModemInsideTheText) {
  TSimulatedModem modem;
  // The literal is split after each \x escape because a hex escape swallows every following hex
  // digit. "\x1AAT" would otherwise run on past the 1A. In GSM text mode 0x1A ends a message and
  // 0x1B cancels it, so both must be stripped from the text, while \r and the embedded AT command
  // stay as plain text.
  TApiReply reply = Send(modem.PortPath(), "0700000001",
                         std::string("pay\x1A"
                                     "AT+CMGS=\"0799\"\r\x1B"
                                     "now"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(modem.Messages(), (std::vector<std::string>{"+254700000001:payAT+CMGS=\"0799\"\rnow"}));
  std::string received = modem.Received();
  EXPECT_EQ(received.find('\x1B'), std::string::npos);
  // find returns the first 0x1A. Equality with the last index means the only one is the terminator
  // the sender appends.
  EXPECT_EQ(received.find('\x1A'), received.size() - 1);  // only the one that ends the text
}

TEST_F(ModemSmsTest, ABusyPortFailsAtOnceWithoutWritingToIt) {
  TSimulatedModem modem;
  // Another holder keeps the port open. The send must give up without writing a single byte, as
  // the empty Received() shows.
  TSerialPort holder(modem.PortPath());
  ASSERT_TRUE(holder.IsOpen());
  TApiReply reply = Send(modem.PortPath(), "0700000001", "hi");
  EXPECT_EQ(reply.status, 422);
  EXPECT_EQ(reply.body, DidNotRespond(modem.PortPath()));
  EXPECT_EQ(modem.Received(), "");
}

TEST_F(ModemSmsTest, APlainFileOrAMissingDeviceIsNeverWritten) {
  const std::string file = suite_.Folder().Path() + "not-a-modem";
  suite_.Folder().WriteFile("not-a-modem", "keep");
  // Both a regular file and a path with no device must be refused before any write. The reread
  // afterwards proves the file still holds "keep".
  for (const std::string& port : {file, std::string("/dev/ttyUSB-none-here")}) {
    TApiReply reply = Send(port, "0700000001", "hi");
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.body, DidNotRespond(port));
  }
  std::ifstream kept(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

TEST_F(ModemSmsTest, TheRequestPortWinsAndNoPortAtAllIsRefused) {
  TSimulatedModem modem;
  // The port given with the request takes precedence over the saved /dev/null. With both blank
  // after trimming, the reply is a different error that names no port.
  TApiReply reply = Send(modem.PortPath(), "0700000001", "hi", Json{{"modemPort", "/dev/null"}});
  EXPECT_EQ(reply.status, 200);
  reply = Send("  ", "0700000001", "hi", Json{{"modemPort", " "}});
  EXPECT_EQ(reply.status, 422);
  EXPECT_EQ(reply.body, R"({"ok":false,"error":"No GSM modem port is selected. Click Scan )"
                        R"(Connected Hardware Now."})");
}

TEST(ModemConfirmationTest, ConfirmedOnlyByACmgsLineWithoutAnError) {
  struct {
    const char* answer;
    bool confirmed;
  } cases[] = {
      {"AT+CMGF=1\r\r\nOK\r\n> \r\n+CMGS: 12\r\n\r\nOK\r\n", true},
      {"\r\n+CMGS: 3\r\n", true},
      {"\r\nOK\r\n> ", false},
      {"\r\nERROR\r\n\r\n+CMGS: 3\r\n", false},
      {"\r\n+CMGS: 3\r\n+CMS ERROR: 500\r\n", false},
      {"\r\n+CME ERROR: 10\r\n", false},
      {"", false},
  };
  // The raw answer is printed on a mismatch, so a failure shows which case it was.
  for (const auto& c : cases) EXPECT_EQ(ModemConfirmedSend(c.answer), c.confirmed) << c.answer;
}

// The whole route with the real waits (about 2.2 s): the modem is reached only through the SMS
// route, by the request's channel or the saved default.
TEST(ModemSmsRouteTest, TheSmsRouteSendsThroughTheModemChannel) {
  TSimulatedModem modem;
  testing::TRunningServer server;
  // Saves modem as the default channel along with the port. The send request that follows names no
  // channel, so it reaches the modem only through these saved settings.
  ASSERT_EQ(testing::PostJson(
                server, "/api/tavora/integrations",
                Json{{"defaultSmsChannel", "modem"}, {"modemPort", modem.PortPath()}}.dump())
                .status,
            200);
  auto answer = testing::PostJson(server, "/api/tavora/sms/send",
                                  R"({"recipients":"0700000001","message":" Hello "})");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(Json::parse(answer.body)["sentCount"], 1);
  // The message " Hello " arrives trimmed to "Hello".
  EXPECT_EQ(modem.Messages(), (std::vector<std::string>{"+254700000001:Hello"}));
}

}  // namespace
}  // namespace tavora
