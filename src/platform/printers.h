// The system's print scheduler: list its printer queues, print a file, send raw bytes.
//
// The scheduler is found the way its own client library finds it (CUPS_SERVER, the user's and the
// system's client.conf, else the local socket) on every call, so a changed setting is seen at once.
// Every call gives up within 8 seconds when the scheduler does not answer. Thread-safe: each call
// opens and closes its own connection. No text of a caller ever becomes a command line: the
// printer name is only ever a destination name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavora {

// Upper bound of one scheduler call, connection included.
inline constexpr int kPrinterCallLimitMs = 8000;

struct TPrinterDestination {
  std::string name;        // queue name
  std::string device_uri;  // where the queue sends its jobs, as the scheduler reports it
  bool is_default = false;
  std::string status;  // "Offline" when stopped, not accepting jobs or offline; else "Ready"
};

// Every queue in the scheduler's order (by name). Empty when there is no scheduler or it fails.
std::vector<TPrinterDestination> ListPrinters();

struct TPrintOutcome {
  bool ok = false;
  int job_id = 0;     // the scheduler's job number when ok
  std::string error;  // the scheduler's error text when not ok (may be empty)
};

// Prints the file at `file_path` on the queue `printer_name`, or on the default queue when the
// name is empty. A queue that is stopped or not accepting jobs fails before anything is sent, so
// no job is left waiting.
TPrintOutcome PrintFile(const std::string& printer_name, const std::string& file_path,
                        const std::string& title);

// Sends `bytes` unchanged as one raw job (no filter, no line ends added); same queue rules as
// PrintFile.
TPrintOutcome PrintRaw(const std::string& printer_name, std::string_view bytes,
                       const std::string& title);

}  // namespace tavora
