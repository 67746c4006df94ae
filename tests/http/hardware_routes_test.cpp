// The hardware routes through the real server, against a private print scheduler whose raw
// queues capture every byte, and a simulated modem on a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "common/json_read.h"
#include "suite/hardware/print_text.h"
#include "suite/tavora_manager.h"
#include "support/cups_scheduler.h"
#include "support/cups_suite_test.h"
#include "support/json_post.h"
#include "support/simulated_modem.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::TCupsClientEnvironment;
using testing::TCupsScheduler;
using testing::TRunningServer;

const char* const kPrint = "/api/tavora/hardware/print";
const char* const kDrawer = "/api/tavora/hardware/cash-drawer";
const char* const kScan = "/api/tavora/hardware/scan";

// The success body the print and drawer routes return. A job sent to the scheduler's default queue
// names "System Default Printer".
std::string SentTo(const std::string& printer) {
  return CompactJson(Json{{"ok", true}, {"message", "Sent print job cleanly to " + printer + "."}});
}

// The 422 body that wraps the scheduler's own cause in a fixed sentence.
std::string NotDispatched(const std::string& cause) {
  return CompactJson(Json{{"ok", false},
                          {"error", "Printer spooler could not dispatch job (" + cause +
                                        "). Check that a printer is connected and online."}});
}

// Splits on CR LF and drops anything after the last CR LF. A page that ends in CR LF therefore
// gives no empty last line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The suite's scheduler, and a fresh server per test.
class HardwareRoutesTest : public testing::TCupsSuiteTest {
 protected:
  // The base class starts the scheduler first, and then each test gets a fresh server with empty
  // stores. TearDown stops the server before the scheduler in reverse order.
  void SetUp() override {
    TCupsSuiteTest::SetUp();
    server_ = std::make_unique<TRunningServer>();
  }
  void TearDown() override {
    server_.reset();
    TCupsSuiteTest::TearDown();
  }

  TTavoraManager& Manager() { return server_->Server().Manager(); }
  // The print routes write their print files into this folder before handing them over.
  std::string UpdatesFolder() { return server_->Folder().Path() + "updates"; }
  // Print files are gone once the job is handed over (or refused).
  void ExpectNoPrintFileLeft() { EXPECT_TRUE(std::filesystem::is_empty(UpdatesFolder())); }
  void SaveIntegration(const Json& members) {
    // An ASSERT in a void helper ends only the helper, not the calling test.
    ASSERT_EQ(PostJson(*server_, "/api/tavora/integrations", members.dump()).status, 200);
  }

  std::unique_ptr<TRunningServer> server_;
};

TEST_F(HardwareRoutesTest, ScanListsPrintersAndTheSavedModemPortAndKeepsTheAnswer) {
  // The simulated modem answers with a model and an IMEI, and its pseudo-terminal path is saved as
  // the modem port.
  testing::TSimulatedModem modem(testing::ModemAnswering("E173", "356938035643809"));
  SaveIntegration({{"modemPort", modem.PortPath()}});
  // The scan route answers the same way on both GET and POST.
  for (const char* method : {"GET", "POST"}) {
    SCOPED_TRACE(method);
    httplib::Request req;
    req.method = method;
    req.path = kScan;
    auto res = server_->Client().send(req);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    Json answer = Json::parse(res->body);
    std::vector<std::string> names;
    for (const Json& printer : answer["printers"])
      names.push_back(printer["name"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"Back-Office", "closed", "front", "paused"}));
    // Index 2 is "front", the scheduler's default queue, and index 3, "paused", is reported
    // Offline.
    EXPECT_EQ(answer["printers"][2]["isDefault"], true);
    EXPECT_EQ(answer["printers"][3]["status"], "Offline");
    ASSERT_EQ(answer["modems"].size(), 1u);
    EXPECT_EQ(answer["modems"][0]["port"], modem.PortPath());
    EXPECT_EQ(answer["modems"][0]["imei"], "356938035643809");
    // The manager keeps the last scan's answer as text, byte for byte the same as the reply.
    EXPECT_EQ(Manager().Hardware().Text(), res->body);
  }
}

TEST_F(HardwareRoutesTest, PrintsCleanedContentByteForByteOnTheChosenQueue) {
  // The cases show that the printer name is trimmed, that non-ASCII UTF-8 passes through
  // unchanged, and that an empty name falls back to the default queue "front".
  struct {
    const char* body;
    const char* queue;
    std::string bytes;
    std::string reply;
  } cases[] = {
      // Leading spaces stay, controls go, the end is trimmed, line ends become CR LF.
      {R"({"printerName":" Back-Office ","content":"  Centre\nline\u001b\u0007two\rend \n\n"})",
       "Back-Office", "  Centre\r\nlinetwo\r\nend\r\n", SentTo("Back-Office")},
      {R"({"content":"Zo\u00eb \u2014 KES 1,200.00"})", "front",
       "Zo\xC3\xAB \xE2\x80\x94 KES 1,200.00\r\n", SentTo("System Default Printer")},
      {R"({"printerName":"","content":"x"})", "front", "x\r\n", SentTo("System Default Printer")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Clears the captured bytes so that each case compares only its own job.
    scheduler_->ClearReceived();
    auto answer = PostJson(*server_, kPrint, c.body);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, c.reply);
    // Waits until that many bytes have arrived on the queue, then compares them exactly.
    EXPECT_EQ(scheduler_->WaitForBytes(c.queue, c.bytes.size()), c.bytes);
    ExpectNoPrintFileLeft();
  }
}

TEST_F(HardwareRoutesTest, BlankContentPrintsTheTestPageWithTheTitle) {
  // Content that is only spaces and line ends counts as blank. The title is trimmed and printed on
  // a test page.
  auto answer = PostJson(*server_, kPrint,
                         R"({"printerName":"Back-Office","title":" Till 2 ",)"
                         R"("content":" \n "})");
  EXPECT_EQ(answer.body, SentTo("Back-Office"));
  // The same page with a stand-in time: only line 6 may differ.
  const std::string expected = PrintFileBytes(
      BuildTestPage({Manager().AppName(), "Till 2", Manager().MachineId(), "2000-01-01 00:00:00",
                     "Back-Office", Manager().Deployment().vendorWebsite}));
  // The expected page is built from the same fields but with a fixed time, so only the timestamp
  // line can differ.
  std::vector<std::string> lines =
      SplitLines(scheduler_->WaitForBytes("Back-Office", expected.size()));
  std::vector<std::string> expected_lines = SplitLines(expected);
  ASSERT_EQ(lines.size(), 13u);
  ASSERT_EQ(expected_lines.size(), 13u);
  // Line index 5 is the timestamp. It is checked only by its prefix and then replaced before the
  // whole pages are compared.
  EXPECT_EQ(lines[5].substr(0, 14), "Timestamp   : ");
  lines[5] = expected_lines[5];
  EXPECT_EQ(lines, expected_lines);
  EXPECT_EQ(lines[2], "  Till 2");
}

TEST_F(HardwareRoutesTest, SavedDefaultPrinterServesPrintsButNeverTheDrawer) {
  SaveIntegration({{"defaultPrinter", "Back-Office"}});
  EXPECT_EQ(PostJson(*server_, kPrint, R"({"content":"to the default"})").body,
            SentTo("Back-Office"));
  // 16 bytes are the 14 characters of the content plus CR LF.
  EXPECT_EQ(scheduler_->WaitForBytes("Back-Office", 16), "to the default\r\n");

  // The drawer goes to the system default with exactly its six bytes, no line end.
  EXPECT_EQ(PostJson(*server_, kDrawer, "").body, SentTo("System Default Printer"));
  EXPECT_EQ(scheduler_->WaitForBytes("front", 6), std::string("\x1B\x70\x00\x19\xFA\x00", 6));
  // The drawer route ignores the content "x" and sends only its six bytes, though it does honour
  // printerName.
  EXPECT_EQ(PostJson(*server_, kDrawer, R"({"printerName":"Back-Office","content":"x"})").body,
            SentTo("Back-Office"));
  // 22 = 16 + 6: the earlier print followed by the six drawer bytes, with nothing else queued.
  EXPECT_EQ(scheduler_->WaitForBytes("Back-Office", 22),
            "to the default\r\n" + std::string("\x1B\x70\x00\x19\xFA\x00", 6));
  ExpectNoPrintFileLeft();
}

TEST_F(HardwareRoutesTest, ConcurrentJobsEachArriveWholeOnce) {
  std::vector<std::string> contents;
  for (int i = 0; i < 6; ++i)
    contents.push_back("job " + std::to_string(i) + std::string(2000, 'a' + i));
  std::vector<std::thread> senders;
  std::vector<std::string> replies(contents.size());
  for (size_t i = 0; i < contents.size(); ++i)
    senders.emplace_back([&, i] {
      replies[i] = PostJson(*server_, kPrint,
                            Json{{"printerName", "Back-Office"}, {"content", contents[i]}}.dump())
                       .body;
    });
  for (std::thread& sender : senders) sender.join();
  size_t total = 0;
  // Each job arrives with a CR LF, so the expected total is 6 × 2007 = 12042 bytes.
  for (const std::string& content : contents) total += content.size() + 2;
  std::string received = scheduler_->WaitForBytes("Back-Office", total);
  EXPECT_EQ(received.size(), total);
  for (size_t i = 0; i < contents.size(); ++i) {
    EXPECT_EQ(replies[i], SentTo("Back-Office"));
    // Each job is found whole with its line end, so jobs were not interleaved. With the exact
    // total size above, none arrived twice.
    size_t at = received.find(contents[i] + "\r\n");
    EXPECT_NE(at, std::string::npos) << i;
  }
  ExpectNoPrintFileLeft();
}

TEST_F(HardwareRoutesTest, RefusingQueuesAnswer422WithTheSchedulersCause) {
  struct {
    const char* printer;
    const char* cause;
  } cases[] = {
      {"paused", "Destination \"paused\" is stopped."},
      {"closed", "Destination \"closed\" is not accepting jobs."},
      {"vanished", "The printer or class does not exist."},
  };
  for (const auto& c : cases) {
    for (const char* route : {kPrint, kDrawer}) {
      SCOPED_TRACE(std::string(route) + " " + c.printer);
      auto answer = PostJson(*server_, route, Json{{"printerName", c.printer}}.dump());
      EXPECT_EQ(answer.status, 422);
      EXPECT_EQ(answer.body, NotDispatched(c.cause));
    }
  }
  ExpectNoPrintFileLeft();
  // Nothing reached the refusing queues.
  for (const char* queue : {"paused", "closed"}) EXPECT_EQ(scheduler_->Received(queue), "");
}

TEST_F(HardwareRoutesTest, NoSchedulerAnswers422) {
  // Points the print client, for this scope, at a free loopback port where no scheduler listens.
  TCupsClientEnvironment nowhere("127.0.0.1:" + std::to_string(testing::FreeLoopbackPort()));
  for (const char* route : {kPrint, kDrawer}) {
    SCOPED_TRACE(route);
    auto answer = PostJson(*server_, route, R"({"content":"x"})");
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(answer.body, NotDispatched("The print scheduler is not reachable"));
  }
  ExpectNoPrintFileLeft();
}

TEST_F(HardwareRoutesTest, ContentOverOneMebibyteIsRefusedWithoutFileOrJob) {
  // Exactly 1 MiB = 1048576 bytes. One byte more is refused, while the limit itself prints.
  const std::string limit(1024 * 1024, 'x');
  auto answer = PostJson(*server_, kPrint, Json{{"content", limit + "y"}}.dump());
  EXPECT_EQ(answer.status, 422);
  EXPECT_EQ(answer.body, R"({"ok":false,"error":"Print content is too large (at most 1 MiB)."})");
  ExpectNoPrintFileLeft();

  answer = PostJson(*server_, kPrint, Json{{"content", limit}}.dump());
  EXPECT_EQ(answer.body, SentTo("System Default Printer"));
  // The full 1 MiB arrives on the default queue, followed by its CR LF.
  EXPECT_EQ(scheduler_->WaitForBytes("front", limit.size() + 2), limit + "\r\n");
}

TEST_F(HardwareRoutesTest, UnwritableUpdatesFolderAnswers500AndPrintsNothing) {
  // A file in the folder's place: root may write anywhere, but not into a file.
  std::filesystem::remove_all(UpdatesFolder());
  // Replaces the folder with a file of that name, so the print file cannot be created even by
  // root.
  std::ofstream(UpdatesFolder()) << "";
  auto answer = PostJson(*server_, kPrint, R"({"content":"x"})");
  EXPECT_EQ(answer.status, 500);
  // The route answers 500, and no job reached the default queue.
  EXPECT_EQ(scheduler_->Received("front"), "");
}

}  // namespace
}  // namespace tavora
