/*
 * Emulates an AT-command modem on a pseudo-terminal. The constructor opens the master side and
 * starts a thread that polls it. Handle builds command lines, or SMS text, from the bytes under
 * the mutex, and RunCommand answers by writing back to the master. A quoted AT+CMGS enters text
 * mode, where bytes collect until Ctrl-Z sends the message or Escape drops it. Received and
 * Messages copy the recorded state under the same mutex, so tests can read it while the thread
 * runs.
 */
#include "support/simulated_modem.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace tavora::testing {
namespace {

constexpr char kCtrlZ = 26;
constexpr char kEscape = 27;

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

TSimulatedModem::TSimulatedModem(TModemBehaviour behaviour) : behaviour_(std::move(behaviour)) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0)
    throw std::runtime_error("cannot create a pseudo-terminal");
  port_path_ = name;
  // Keeping the slave open means the master does not see a hang-up when the program closes its own
  // descriptor.
  slave_keepalive_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Started last, once master_ and port_path_ are set, because Serve reads master_.
  server_ = std::thread([this] { Serve(); });
}

TSimulatedModem::~TSimulatedModem() {
  // The 20 ms poll timeout in Serve limits how long join waits after stop_ is set.
  stop_ = true;
  server_.join();
  close(slave_keepalive_);
  if (master_ >= 0) close(master_);
}

std::string TSimulatedModem::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<std::string> TSimulatedModem::Messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

void TSimulatedModem::Serve() {
  while (!stop_ && master_ >= 0) {
    pollfd waiting{master_, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0 || !(waiting.revents & POLLIN)) continue;
    char buffer[256];
    ssize_t count = read(master_, buffer, sizeof buffer);
    for (ssize_t i = 0; i < count; ++i) Handle(buffer[i]);
  }
}

void TSimulatedModem::Handle(char byte) {
  std::lock_guard<std::mutex> lock(mutex_);
  received_ += byte;
  if (in_text_) {
    if (byte == kCtrlZ) {
      in_text_ = false;
      if (behaviour_.refused_numbers.count(text_number_)) {
        Answer("\r\n+CMS ERROR: 500\r\n");
      } else {
        messages_.push_back(text_number_ + ":" + line_);
        Answer("\r\n+CMGS: " + std::to_string(next_reference_++) + "\r\n\r\nOK\r\n");
      }
      line_.clear();
    } else if (byte == kEscape) {
      in_text_ = false;
      line_.clear();
      Answer("\r\nOK\r\n");
    } else {
      line_ += byte;
    }
    return;
  }
  // A CR LF ending arrives as CR, which runs the command, then LF on an empty line, which is
  // dropped here. An LF after other text still joins the line.
  if (byte == '\n' && line_.empty()) return;  // the LF of a CR LF line end
  if (byte != '\r') {
    line_ += byte;
    return;
  }
  std::string command = line_;
  line_.clear();
  Answer(command + "\r");  // command echo, as modems do by default
  RunCommand(command);
}

void TSimulatedModem::RunCommand(const std::string& command) {
  const std::string upper = Upper(command);
  if (upper == "AT+GMM") {
    Answer("\r\n" + behaviour_.model + "\r\n\r\nOK\r\n");
  } else if (upper == "AT+CGSN") {
    Answer("\r\n" + behaviour_.imei + "\r\n\r\nOK\r\n");
  } else if (upper == "AT" || upper == "AT+CMGF=1") {
    Answer("\r\nOK\r\n");
  } else if (upper.rfind("AT+CMGS=\"", 0) == 0 && behaviour_.hang_up_at_number) {
    HangUp();
  } else if (upper.rfind("AT+CMGS=\"", 0) == 0 && upper.size() > 10 && upper.back() == '"') {
    // Example: AT+CMGS="+254700" has 17 characters, and substr(9, 7) takes the number between the
    // quotes. The size check rejects AT+CMGS="" with its 10 characters. The number is cut from the
    // original command, not the upper-cased one.
    text_number_ = command.substr(9, command.size() - 10);
    in_text_ = true;
    Answer("\r\n> ");
  } else {
    Answer("\r\nERROR\r\n");
  }
}

// Closing the master side is what a modem pulled out of the socket looks like to the program:
// its side of the line reports a hang-up.
void TSimulatedModem::HangUp() {
  close(master_);
  // With -1, Serve's loop ends and Answer writes nothing more.
  master_ = -1;
}

void TSimulatedModem::Answer(const std::string& text) {
  if (behaviour_.silent || master_ < 0) return;
  for (size_t done = 0; done < text.size();) {
    ssize_t written = write(master_, text.data() + done, text.size() - done);
    // A failed or zero-byte write drops the rest of the reply instead of retrying.
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

}  // namespace tavora::testing
