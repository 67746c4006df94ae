/*
 * Hands a print job over as a short-lived file. The constructor creates a new file named from the
 * boot-time clock and writes every byte, and the destructor unlinks it. O_EXCL ensures an existing
 * file is never opened, and a failed write removes the partial file before the constructor throws.
 */
#include "suite/hardware/print_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace tavora {
namespace {

long long MillisecondsSinceBoot() {
  timespec now{};
  // CLOCK_BOOTTIME counts from boot and does not move when the wall clock is changed.
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Creates a file that did not exist before (O_EXCL), trying the following numbers when taken.
int CreateUniqueFile(const std::string& folder, std::string& path) {
  long long number = MillisecondsSinceBoot();
  // Tries at most 1000 numbers. Only EEXIST moves on to the next number; any other open error
  // returns -1 at once with errno set.
  for (int attempt = 0; attempt < 1000; ++attempt, ++number) {
    path = folder + "print_" + std::to_string(number) + ".txt";
    // Mode 0600 limits the file to its owner, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    // An interrupted write is retried. A write of zero bytes counts as failure, so the loop cannot
    // spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

TPrintFile::TPrintFile(const std::string& folder, std::string_view bytes) {
  int fd = CreateUniqueFile(folder, path_);
  if (fd < 0)
    throw std::runtime_error("Cannot create print file " + path_ + ": " + std::strerror(errno));
  bool written = WriteAll(fd, bytes);
  // Saved before close, which may overwrite errno.
  int saved_errno = errno;
  // close runs even after a failed write, so the descriptor is always released.
  if (close(fd) != 0 || !written) {
    unlink(path_.c_str());
    // Reports close's error when the write succeeded, and the write's error otherwise.
    throw std::runtime_error("Cannot write print file " + path_ + ": " +
                             std::strerror(written ? errno : saved_errno));
  }
}

TPrintFile::~TPrintFile() {
  // Runs only for a fully constructed object. A throwing constructor never reaches here, and it
  // removes its own file before throwing.
  unlink(path_.c_str());
}

}  // namespace tavora
