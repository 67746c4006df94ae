// A private print scheduler for tests: `cupsd -f` on a free loopback port, every folder
// temporary, with raw queues whose jobs land byte for byte in a file per queue. Stopped (and
// its folder removed) when the object dies. Requires the cups package (scripts/setup.sh).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavora::testing {

struct TTestQueue {
  std::string name;
  bool is_default = false;
  bool stopped = false;
  bool accepting = true;
};

class TCupsScheduler {
 public:
  // Writes printers.conf with `queues` and starts the scheduler; raises std::runtime_error when
  // it does not answer within 10 seconds.
  explicit TCupsScheduler(const std::vector<TTestQueue>& queues);
  ~TCupsScheduler();
  TCupsScheduler(const TCupsScheduler&) = delete;
  TCupsScheduler& operator=(const TCupsScheduler&) = delete;

  // "127.0.0.1:<port>", the value for CUPS_SERVER.
  std::string Address() const;
  // The device URI of a queue ("capture:<file>").
  std::string DeviceUri(const std::string& queue) const;
  // Everything the queue's device has received so far.
  std::string Received(const std::string& queue) const;
  // Waits (up to 10 s) until the queue's device holds at least `size` bytes; returns them.
  std::string WaitForBytes(const std::string& queue, size_t size) const;
  // Empties the received bytes of every queue.
  void ClearReceived() const;

 private:
  void WriteConfiguration(const std::vector<TTestQueue>& queues) const;
  void Start();
  std::string OutputPath(const std::string& queue) const;

  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::vector<std::string> queue_names_;
};

// The client side of the fixture: CUPS_SERVER pointing at an address, a temporary HOME (no
// personal lpoptions or client.conf), and no PRINTER or LPDEST. Restores everything on death.
class TCupsClientEnvironment {
 public:
  explicit TCupsClientEnvironment(const std::string& server_address);
  ~TCupsClientEnvironment();
  TCupsClientEnvironment(const TCupsClientEnvironment&) = delete;
  TCupsClientEnvironment& operator=(const TCupsClientEnvironment&) = delete;

 private:
  struct TSaved {
    std::string name;
    bool was_set = false;
    std::string value;
  };
  void Replace(const std::string& name, const char* value);

  std::string home_;
  std::vector<TSaved> saved_;
};

// A TCP port on 127.0.0.1 that nothing listens on right now.
int FreeLoopbackPort();

// A fresh folder under the system temp folder (no trailing slash).
std::string MakeTempFolder(const std::string& label);

}  // namespace tavora::testing
