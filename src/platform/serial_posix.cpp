/*
 * Finds serial devices under a device root and opens one as an exclusively held raw 115200-baud
 * port whose writes and reads are bounded by deadlines. ListSerialPorts gathers candidates from
 * the by-id folder, then numbered ttyACM and ttyUSB nodes, then an optional extra port, and
 * TPortList keeps only character devices, dropping any whose resolved target was already added.
 * TSerialPort's constructor checks the path, opens it non-blocking, takes a flock and TIOCEXCL and
 * configures the line; on any failure it records a TSerialOpenError and leaves fd_ negative, which
 * every method then treats as closed. ReadFor and ReadUntil share one poll loop that stops on a
 * predicate, the deadline or a hang-up.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>

#include "platform/serial.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool IsCharacterDevice(const std::string& path) {
  struct stat info {};
  // stat follows symlinks, so a by-id link passes when its target is a character device.
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// The device a path finally names, so that a by-id link and its ttyUSB node count once.
std::string DeviceIdentity(const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  // When resolving fails (a dangling link, for one) the path itself serves as the identity, so the
  // entry is still counted once.
  return error ? path : real.string();
}

std::vector<std::string> SortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing or unreadable folder gives an empty list, and an error mid-way stops at the names
  // read so far; no exception escapes.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// "ttyUSB" + digits -> the number; -1 for any other name.
long PortNumber(const std::string& name, const std::string& prefix) {
  // The name must be longer than the prefix, so a bare "ttyUSB" gives -1.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  std::string digits = name.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  // More than 9 digits gives -1, so stol cannot overflow; "ttyUSB10" gives 10.
  return digits.size() > 9 ? -1 : std::stol(digits);
}

std::vector<std::string> NumberedPorts(const std::string& dev_root, const std::string& prefix) {
  std::vector<std::pair<long, std::string>> numbered;
  for (const auto& name : SortedEntries(dev_root))
    if (long number = PortNumber(name, prefix); number >= 0)
      numbered.emplace_back(number, dev_root + "/" + name);
  // Sorting by number puts ttyUSB2 before ttyUSB10, the reverse of name order.
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> paths;
  for (auto& entry : numbered) paths.push_back(std::move(entry.second));
  return paths;
}

class TPortList {
 public:
  void Add(const std::string& path) {
    if (!IsCharacterDevice(path)) return;
    // The first path seen for a device wins; by-id links are added first, so a device keeps its
    // by-id name over its ttyUSB node.
    if (seen_.insert(DeviceIdentity(path)).second) paths_.push_back(path);
  }
  // Moves the list out, so it is meant to be called once.
  std::vector<std::string> Take() { return std::move(paths_); }

 private:
  std::set<std::string> seen_;
  std::vector<std::string> paths_;
};

bool ConfigureRaw115200(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  // Clears parity, the second stop bit, the size bits and hardware flow control, so the line is
  // 8N1 once CS8 is set below.
  settings.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
  // CLOCAL ignores modem lines, so reads do not depend on carrier detect.
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With VMIN and VTIME at zero, read returns at once with whatever is buffered; all waiting is
  // done by poll.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, B115200) != 0 || cfsetospeed(&settings, B115200) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &settings) != 0) return false;
  tcflush(fd, TCIOFLUSH);  // an earlier owner's unread answers are not ours
  return true;
}

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A passed deadline becomes 0, so poll gets a non-negative timeout and returns immediately.
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

// Order of the result: by-id links by name, ttyACM by number, ttyUSB by number, then the extra
// port; a relative extra name such as "ttyS0" is taken under dev_root.
std::vector<std::string> ListSerialPorts(const std::string& extra_port,
                                         const std::string& dev_root) {
  TPortList ports;
  const std::string by_id = dev_root + "/serial/by-id";
  for (const auto& name : SortedEntries(by_id)) ports.Add(by_id + "/" + name);
  for (const char* prefix : {"ttyACM", "ttyUSB"})
    for (const auto& path : NumberedPorts(dev_root, prefix)) ports.Add(path);
  if (!extra_port.empty())
    ports.Add(extra_port.front() == '/' ? extra_port : dev_root + "/" + extra_port);
  return ports.Take();
}

TSerialPort::TSerialPort(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    // A path that does not exist is told apart from other stat failures.
    error_ = errno == ENOENT || errno == ENOTDIR ? TSerialOpenError::kMissing
                                                 : TSerialOpenError::kFailed;
    return;
  }
  // Checked before opening: opening some other kinds of file already has effects.
  if (!S_ISCHR(info.st_mode)) {
    error_ = TSerialOpenError::kNotTerminal;
    return;
  }
  // O_NOCTTY keeps the device from becoming the controlling terminal; O_NONBLOCK makes open not
  // wait for carrier and makes read and write return EAGAIN instead of blocking.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno == EBUSY ? TSerialOpenError::kBusy : TSerialOpenError::kFailed;
    return;
  }
  if (!isatty(fd)) {
    error_ = TSerialOpenError::kNotTerminal;
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error_ = errno == EWOULDBLOCK ? TSerialOpenError::kBusy : TSerialOpenError::kFailed;
  } else if (ioctl(fd, TIOCEXCL) != 0 || !ConfigureRaw115200(fd)) {
    // Exclusive mode may already be set when configuration fails, so it is released before
    // closing.
    ioctl(fd, TIOCNXCL);
    error_ = TSerialOpenError::kFailed;
  } else {
    fd_ = fd;
    return;
  }
  close(fd);  // also drops the flock when it was taken
}

TSerialPort::~TSerialPort() {
  if (fd_ < 0) return;
  ioctl(fd_, TIOCNXCL);  // the next owner may open it normally again
  flock(fd_, LOCK_UN);
  close(fd_);
}

// One deadline covers every partial write; false on timeout or error, with the bytes already sent
// left sent.
bool TSerialPort::Write(std::string_view bytes, int timeout_ms) {
  if (fd_ < 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!bytes.empty()) {
    pollfd waiting{fd_, POLLOUT, 0};
    int ready = poll(&waiting, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // poll returning 0 is the deadline passing; the error flags mean the device is gone or the
    // descriptor is bad.
    if (ready <= 0 || (waiting.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    // A partial write drops what was sent and waits again for room.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string TSerialPort::ReadFor(int wait_ms) {
  // The predicate never stops the loop, so this collects until wait_ms passes or the line hangs
  // up.
  return ReadUntil([](std::string_view) { return false; }, wait_ms);
}

// done is checked before every wait, first on the empty string, so a predicate true for "" returns
// without reading.
std::string TSerialPort::ReadUntil(const std::function<bool(std::string_view)>& done,
                                   int timeout_ms) {
  std::string received;
  if (fd_ < 0) return received;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done(received)) {
    int left = MillisecondsLeft(deadline);
    if (left == 0) break;
    pollfd waiting{fd_, POLLIN, 0};
    int ready = poll(&waiting, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    ssize_t count = read(fd_, buffer, sizeof buffer);
    if (count > 0) {
      received.append(buffer, static_cast<size_t>(count));
    } else if (count == 0 || (waiting.revents & POLLHUP) || (errno != EAGAIN && errno != EINTR)) {
      break;  // hung up
    }
  }
  return received;
}

}  // namespace tavora
