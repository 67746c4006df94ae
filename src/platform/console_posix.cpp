#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/stop_signal.h"

namespace tavora {

bool InputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> ReadConsoleLine(const TStopSignal& stop) {
  // Read byte by byte straight from the descriptor so nothing sits in a buffer that poll cannot
  // see; a terminal delivers a whole line at a time anyway.
  std::string line;
  for (;;) {
    pollfd fds[2] = {{stop.WaitHandle(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (fds[0].revents != 0) return std::nullopt;
    char c = 0;
    ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
}

}  // namespace tavora
