// Serial ports: find the likely modem ports and talk to one exclusively.
//
// A port is opened at 115200 baud, 8 data bits, no parity, one stop bit, raw (no echo, no line
// editing, no character translation, no flow control), and never becomes the program's
// controlling terminal, so a modem hang-up cannot stop the program. Only terminal devices are
// opened: a regular file named as a port is refused, never written. A port is used by one owner
// at a time: an advisory lock (flock) plus the terminal's exclusive mode; both are released when
// the object dies. One TSerialPort is used by one thread at a time; different ports may be used
// from different threads at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavora {

// The candidate modem ports under `dev_root` (normally "/dev"): ttyUSB*, ttyACM* and the links
// in serial/by-id, each device once and named by its by-id link when it has one, followed by
// `extra_port` (the saved modem port) when that names an existing character device not already
// listed. Only character devices are listed. Ordered: by-id names, then ttyACM*, ttyUSB* by
// number, then the extra port.
std::vector<std::string> ListSerialPorts(const std::string& extra_port,
                                         const std::string& dev_root = "/dev");

enum class TSerialOpenError {
  kNone,
  kMissing,      // no such device
  kNotTerminal,  // exists but is not a terminal device (a regular file, /dev/null ...)
  kBusy,         // another program (or another owner in this one) holds the port
  kFailed,       // any other failure (permissions, settings refused)
};

class TSerialPort {
 public:
  // Opens and configures `path`; check IsOpen() / Error() afterwards.
  explicit TSerialPort(const std::string& path);
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  TSerialOpenError Error() const { return error_; }

  // Writes every byte, waiting at most timeout_ms for the device to take them. False on a
  // time-out, a hang-up or an error.
  bool Write(std::string_view bytes, int timeout_ms);

  // Collects what arrives during wait_ms and returns it (possibly empty).
  std::string ReadFor(int wait_ms);

  // Collects what arrives until `done` is true for everything collected so far, the time-out
  // passes or the device hangs up; returns what was collected.
  std::string ReadUntil(const std::function<bool(std::string_view)>& done, int timeout_ms);

 private:
  int fd_ = -1;
  TSerialOpenError error_ = TSerialOpenError::kNone;
};

}  // namespace tavora
