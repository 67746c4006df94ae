#include <cups/cups.h>

#include <chrono>
#include <optional>

#include "platform/printers.h"

namespace tavora {
namespace {

using Clock = std::chrono::steady_clock;

// Called by the client library whenever a read or write has waited a while: keep waiting only
// while the call's deadline has not passed. Past it the connection is shut down, so the
// library's follow-up requests on it fail at once instead of waiting again.
int KeepWaitingUntilDeadline(http_t* http, void* user_data) {
  if (Clock::now() < *static_cast<Clock::time_point*>(user_data)) return 1;
  httpShutdown(http);
  return 0;
}

// Waiting on a wedged scheduler stops here; the library's follow-up attempts on the shut-down
// connection (a reconnect, the default-queue query) took 1.2 s more in tests; the margin keeps
// the whole call within kPrinterCallLimitMs.
constexpr int kWaitBudgetMs = kPrinterCallLimitMs - 2000;

// One connection to the scheduler, bounded by kPrinterCallLimitMs from its start.
class TSchedulerConnection {
 public:
  TSchedulerConnection() : deadline_(Clock::now() + std::chrono::milliseconds(kWaitBudgetMs)) {
    // Forget this thread's cached server choice so CUPS_SERVER and client.conf are read afresh.
    cupsSetServer(nullptr);
    // The connect shares the budget: a scheduler address that swallows packets costs no more.
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         kWaitBudgetMs, nullptr);
    if (http_) {
      httpSetTimeout(http_, 0.1, KeepWaitingUntilDeadline, &deadline_);
    } else {
      connect_error_ = "The print scheduler is not reachable";
    }
  }
  ~TSchedulerConnection() {
    if (http_) httpClose(http_);
  }
  TSchedulerConnection(const TSchedulerConnection&) = delete;
  TSchedulerConnection& operator=(const TSchedulerConnection&) = delete;

  http_t* Http() const { return http_; }
  const std::string& ConnectError() const { return connect_error_; }

 private:
  Clock::time_point deadline_;
  http_t* http_ = nullptr;
  std::string connect_error_;
};

std::string OptionOf(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value ? value : "";
}

bool IsStopped(const cups_dest_t& dest) {
  return OptionOf(dest, "printer-state") == std::to_string(IPP_PSTATE_STOPPED);
}

bool IsOffline(const cups_dest_t& dest) {
  return IsStopped(dest) || OptionOf(dest, "printer-is-accepting-jobs") == "false" ||
         OptionOf(dest, "printer-state-reasons").find("offline") != std::string::npos;
}

std::string LastSchedulerError() {
  const char* text = cupsLastErrorString();
  return text ? text : "";
}

TPrintOutcome Failure(std::string error) {
  TPrintOutcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

// The destination a job would go to, with its current state; the default one for an empty name.
struct TTarget {
  std::string name;
  std::optional<std::string> refusal;  // why nothing may be sent to it
};

TTarget FindTarget(http_t* http, const std::string& printer_name) {
  cups_dest_t* dest =
      cupsGetNamedDest(http, printer_name.empty() ? nullptr : printer_name.c_str(), nullptr);
  if (!dest) {
    std::string error = LastSchedulerError();
    if (cupsLastError() < IPP_STATUS_REDIRECTION_OTHER_SITE || error.empty())
      error = printer_name.empty() ? "No default printer is set"
                                   : "The printer \"" + printer_name + "\" does not exist";
    return {printer_name, error};
  }
  TTarget target{dest->name, std::nullopt};
  // A stopped queue would keep the job waiting until someone starts it again; refuse instead.
  if (IsStopped(*dest)) target.refusal = "Destination \"" + target.name + "\" is stopped.";
  cupsFreeDests(1, dest);
  return target;
}

}  // namespace

std::vector<TPrinterDestination> ListPrinters() {
  TSchedulerConnection connection;
  std::vector<TPrinterDestination> printers;
  if (!connection.Http()) return printers;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(connection.Http(), &dests);
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    if (dest.instance) continue;  // a saved option set of a queue, not a queue of its own
    printers.push_back({dest.name, OptionOf(dest, "device-uri"), dest.is_default != 0,
                        IsOffline(dest) ? "Offline" : "Ready"});
  }
  cupsFreeDests(count, dests);
  return printers;
}

TPrintOutcome PrintFile(const std::string& printer_name, const std::string& file_path,
                        const std::string& title) {
  TSchedulerConnection connection;
  if (!connection.Http()) return Failure(connection.ConnectError());
  TTarget target = FindTarget(connection.Http(), printer_name);
  if (target.refusal) return Failure(*target.refusal);
  int job_id = cupsPrintFile2(connection.Http(), target.name.c_str(), file_path.c_str(),
                              title.c_str(), 0, nullptr);
  if (job_id <= 0) return Failure(LastSchedulerError());
  return {true, job_id, ""};
}

TPrintOutcome PrintRaw(const std::string& printer_name, std::string_view bytes,
                       const std::string& title) {
  TSchedulerConnection connection;
  http_t* http = connection.Http();
  if (!http) return Failure(connection.ConnectError());
  TTarget target = FindTarget(http, printer_name);
  if (target.refusal) return Failure(*target.refusal);
  const char* name = target.name.c_str();
  int job_id = cupsCreateJob(http, name, title.c_str(), 0, nullptr);
  if (job_id <= 0) return Failure(LastSchedulerError());
  bool sent = cupsStartDocument(http, name, job_id, title.c_str(), CUPS_FORMAT_RAW, 1) ==
                  HTTP_STATUS_CONTINUE &&
              cupsWriteRequestData(http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  ipp_status_t finished = cupsFinishDocument(http, name);
  if (sent && finished <= IPP_STATUS_OK_EVENTS_COMPLETE) return {true, job_id, ""};
  TPrintOutcome failure = Failure(LastSchedulerError());
  cupsCancelJob2(http, name, job_id, 0);  // never leave a half-sent job waiting
  return failure;
}

}  // namespace tavora
