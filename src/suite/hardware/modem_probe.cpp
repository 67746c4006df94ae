/*
 * Finds GSM modems by opening each candidate serial port, sending AT+GMM and AT+CGSN, and turning
 * the replies into a model text and a 15-digit serial. ProbeModem uses the open error to drop the
 * port, list it without writing to it, or query it. ProbeModems runs one probe per port on its own
 * thread and collects the results in port order.
 */
#include "suite/hardware/modem_probe.h"

#include <future>

#include "common/text.h"
#include "platform/serial.h"

namespace tavora {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Each CR and each LF ends a line on its own, so "A\r\nB" gives "A", "", "B". A final piece is
// always pushed, even when it is empty, and the caller skips the empty lines.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  lines.push_back(std::move(current));
  return lines;
}

}  // namespace

std::string DefaultModemModel(const std::string& port) {
  return "Serial / USB GSM Modem (" + port + ")";
}

std::string ExtractImei(std::string_view answer) {
  // run counts consecutive digits and is reset by any other character. For "IMEI 123456789012345",
  // run reaches 15 at i = 19 and the substring starts at 5. A longer digit run yields its first 15
  // digits.
  size_t run = 0;
  for (size_t i = 0; i < answer.size(); ++i) {
    run = IsDigit(answer[i]) ? run + 1 : 0;
    if (run == 15) return std::string(answer.substr(i - 14, 15));
  }
  return "";
}

std::string CleanModelAnswer(std::string_view answer) {
  if (answer.find("ERROR") != std::string_view::npos) return "";
  std::string model;
  for (const auto& raw_line : Lines(answer)) {
    std::string line = Trim(raw_line);
    // The echo is compared in upper case, so an echoed "at+gmm" is dropped as well.
    if (line.empty() || line == "OK" || UpperAscii(line) == "AT+GMM") continue;
    if (!model.empty()) model += ' ';
    model += line;
  }
  return model;
}

std::optional<TModemEntry> ProbeModem(const std::string& port) {
  // This default entry is what a busy port returns, and its model stays when no model text comes
  // back.
  TModemEntry entry{DefaultModemModel(port), port, "", "Ready"};
  TSerialPort serial(port);
  switch (serial.Error()) {
    case TSerialOpenError::kMissing:
    case TSerialOpenError::kNotTerminal:
      return std::nullopt;
    case TSerialOpenError::kNone:
      break;
    default:
      return entry;  // busy or unusable: listed, never written to
  }
  std::string model_answer;
  // A failed write leaves its answer empty, so the entry keeps the default model or an empty IMEI.
  if (serial.Write("AT+GMM\r\n", kProbeWriteLimitMs))
    model_answer = serial.ReadFor(kModelAnswerWaitMs);
  std::string serial_answer;
  if (serial.Write("AT+CGSN\r\n", kProbeWriteLimitMs))
    serial_answer = serial.ReadFor(kSerialAnswerWaitMs);
  entry.imei = ExtractImei(serial_answer);
  if (std::string model = CleanModelAnswer(model_answer); !model.empty()) entry.model = model;
  return entry;
}

std::vector<TModemEntry> ProbeModems(const std::vector<std::string>& ports) {
  std::vector<std::future<std::optional<TModemEntry>>> probes;
  // One thread per port, all running at once, so the total time is about that of the slowest port
  // rather than the sum.
  for (const auto& port : ports) probes.push_back(std::async(std::launch::async, ProbeModem, port));
  std::vector<TModemEntry> modems;
  for (auto& probe : probes)
    if (auto entry = probe.get()) modems.push_back(std::move(*entry));
  return modems;
}

}  // namespace tavora
