// Finding GSM modems on serial ports: ask each port for its model (AT+GMM) and serial number
// (AT+CGSN) and read what comes back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavora {

struct TModemEntry {
  std::string model;
  std::string port;
  std::string imei;    // 15 digits, or empty when the port did not report one
  std::string status;  // "Ready"
};

// Waits after each command, as a modem needs them to answer.
inline constexpr int kModelAnswerWaitMs = 180;
inline constexpr int kSerialAnswerWaitMs = 220;
inline constexpr int kProbeWriteLimitMs = 500;

// The model shown when a port gave no usable answer: "Serial / USB GSM Modem (<port>)".
std::string DefaultModemModel(const std::string& port);

// The first run of 15 consecutive digits in the AT+CGSN answer; empty when there is none.
std::string ExtractImei(std::string_view answer);

// The AT+GMM answer without the echoed command, the "OK" line and blank lines, remaining lines
// joined by one space and trimmed. Empty when the answer holds "ERROR" or nothing is left.
// Only whole "OK" lines go, so a model such as "NOKIA 12" keeps its letters.
std::string CleanModelAnswer(std::string_view answer);

// Probes one port. nullopt when the port is missing or not a terminal (it is not a modem); a
// port held by another program is not written to and comes back with the default model and no
// IMEI. Takes at least 400 ms on a port that opens.
std::optional<TModemEntry> ProbeModem(const std::string& port);

// Probes every port at the same time and returns the entries in the order of `ports`.
std::vector<TModemEntry> ProbeModems(const std::vector<std::string>& ports);

}  // namespace tavora
