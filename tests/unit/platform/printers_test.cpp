/*
 * Exercises ListPrinters, PrintFile and PrintRaw against the test print scheduler held in
 * scheduler_ by the TCupsSuiteTest fixture, which reports each queue's device URI and the bytes
 * each queue received. The scheduler has four queues: Back-Office, closed, front (the default) and
 * paused. The tests check listing order and state, byte-exact delivery of file and raw jobs, the
 * scheduler's refusal texts, six jobs sent at once, and the two failures when no scheduler
 * answers: a refused connection and a listener that never replies.
 */
#include "platform/printers.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "support/cups_scheduler.h"
#include "support/cups_suite_test.h"

namespace tavora {
namespace {

using testing::TCupsClientEnvironment;
using testing::TCupsScheduler;

class PrintersTest : public testing::TCupsSuiteTest {
 protected:
  // Written in binary mode so the CR LF pairs reach the job unchanged; folder_ keeps the folder so
  // the destructor can remove it.
  std::string WriteFile(const std::string& bytes) {
    folder_ = testing::MakeTempFolder("print");
    std::string path = folder_ + "/job.txt";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  ~PrintersTest() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  std::string folder_;
};

TEST_F(PrintersTest, ListsEveryQueueInTheSchedulersOrderWithDefaultAndState) {
  auto printers = ListPrinters();
  // One entry per scheduler queue; the loop below indexes expected by position, so this count must
  // hold first.
  ASSERT_EQ(printers.size(), 4u);
  // Rows in the order ListPrinters must return them. A stopped queue and a queue not accepting
  // jobs both show "Offline", and only "front" is the default.
  struct {
    const char* name;
    bool is_default;
    const char* status;
  } expected[] = {
      {"Back-Office", false, "Ready"},
      {"closed", false, "Offline"},
      {"front", true, "Ready"},
      {"paused", false, "Offline"},
  };
  for (size_t i = 0; i < printers.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(printers[i].name, expected[i].name);
    // The URI is compared with the scheduler's own value rather than a literal.
    EXPECT_EQ(printers[i].device_uri, scheduler_->DeviceUri(expected[i].name));
    EXPECT_EQ(printers[i].is_default, expected[i].is_default);
    EXPECT_EQ(printers[i].status, expected[i].status);
  }
}

TEST_F(PrintersTest, PrintsAFileByteForByteOnTheNamedOrTheDefaultQueue) {
  // The text mixes leading spaces, CR LF pairs and bytes above 0x7F, so any newline or
  // character-set conversion along the way would change it.
  const std::string text = "  SALON\r\nWanjir\xC5\xA9  KES 1,200.00\r\n\r\n";
  std::string path = WriteFile(text);

  TPrintOutcome named = PrintFile("Back-Office", path, "Receipt");
  EXPECT_TRUE(named.ok) << named.error;
  EXPECT_GT(named.job_id, 0);
  // The received bytes must equal the file's bytes exactly.
  EXPECT_EQ(scheduler_->WaitForBytes("Back-Office", text.size()), text);

  // An empty queue name sends the job to the default queue, "front".
  TPrintOutcome by_default = PrintFile("", path, "Receipt");
  EXPECT_TRUE(by_default.ok) << by_default.error;
  EXPECT_EQ(scheduler_->WaitForBytes("front", text.size()), text);
}

TEST_F(PrintersTest, RawJobCarriesTheDrawerKickExactly) {
  // The length 6 is passed explicitly because the bytes contain zeros, and the const char*
  // constructor would stop at the first one.
  const std::string kick("\x1B\x70\x00\x19\xFA\x00", 6);
  TPrintOutcome outcome = PrintRaw("front", kick, "Cash drawer");
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(scheduler_->WaitForBytes("front", kick.size()), kick);
}

TEST_F(PrintersTest, RefusedQueuesFailWithTheCauseAndKeepNoJob) {
  std::string path = WriteFile("never printed\r\n");
  struct {
    const char* queue;
    const char* error;
  } cases[] = {
      {"paused", "Destination \"paused\" is stopped."},
      {"closed", "Destination \"closed\" is not accepting jobs."},
      {"gone", "The printer or class does not exist."},
  };
  // Both the file and the raw path must fail with the scheduler's message word for word.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    TPrintOutcome file = PrintFile(c.queue, path, "t");
    EXPECT_FALSE(file.ok);
    EXPECT_EQ(file.error, c.error);
    TPrintOutcome raw = PrintRaw(c.queue, "x", "t");
    EXPECT_FALSE(raw.ok);
    EXPECT_EQ(raw.error, c.error);
  }
  // Clears any server set through the CUPS API, so cupsGetJobs2 below uses the default server
  // lookup.
  cupsSetServer(nullptr);
  cups_job_t* jobs = nullptr;
  // CUPS_WHICHJOBS_ALL counts completed jobs as well as pending ones. A stopped queue would keep
  // any accepted job waiting, so 0 here shows the refused prints were never accepted.
  int waiting = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "paused", 0, CUPS_WHICHJOBS_ALL);
  cupsFreeJobs(waiting, jobs);
  EXPECT_EQ(waiting, 0);  // no job was created, so none waits for the queue to start
}

TEST_F(PrintersTest, SixConcurrentJobsEachArriveWholeOnce) {
  std::vector<std::string> jobs;
  // Each job is '<', a letter, 40000 more copies of that letter, and '>', which makes 40003 bytes.
  // Distinct letters let each job be found on its own in the combined output.
  for (char mark = 'A'; mark < 'A' + 6; ++mark)
    jobs.push_back("<" + std::string(1, mark) + std::string(40000, mark) + ">");
  std::vector<std::thread> senders;
  std::vector<TPrintOutcome> outcomes(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i)
    senders.emplace_back([&, i] { outcomes[i] = PrintRaw("front", jobs[i], "job"); });
  for (auto& sender : senders) sender.join();
  size_t total = 0;
  for (size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_TRUE(outcomes[i].ok) << outcomes[i].error;
    total += jobs[i].size();
  }
  // total is 6 × 40003 = 240018 bytes.
  std::string received = scheduler_->WaitForBytes("front", total);
  EXPECT_EQ(received.size(), total);
  for (const auto& job : jobs) {
    // Finding the job once, and not again after at, shows that it arrived contiguous, unsplit and
    // not duplicated.
    size_t at = received.find(job);
    EXPECT_NE(at, std::string::npos) << job.substr(0, 2);
    EXPECT_EQ(received.find(job, at + 1), std::string::npos) << job.substr(0, 2);
  }
}

TEST(PrintersNoSchedulerTest, RefusedConnectionGivesEmptyListAndFailedPrint) {
  // Points the client at a loopback port with nothing listening, so the connection is refused.
  TCupsClientEnvironment client("127.0.0.1:" + std::to_string(testing::FreeLoopbackPort()));
  EXPECT_TRUE(ListPrinters().empty());
  TPrintOutcome outcome = PrintRaw("", "x", "t");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "The print scheduler is not reachable");
}

TEST(PrintersNoSchedulerTest, ASchedulerThatNeverAnswersIsGivenUpOn) {
  // The socket is bound and listening with a backlog of 8. The kernel completes connections on its
  // own, but nothing ever accepts or reads, so requests get no reply.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port stays 0, so bind picks a free port, and getsockname reads it back.
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);  // accepts connections, never reads or answers
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  TCupsClientEnvironment client("127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  // ListPrinters must return an empty list rather than hang; the listener is closed only
  // afterwards, so it stays up for the whole call.
  EXPECT_TRUE(ListPrinters().empty());
  close(listener);
}

}  // namespace
}  // namespace tavora
