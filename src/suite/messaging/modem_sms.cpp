/*
 * Sends one text per recipient through a serial GSM modem with AT commands and judges each
 * exchange from the modem's answer lines. ModemSendSms picks the port, splits and cleans the
 * input, runs SendOne for every non-empty number and writes one log entry when any send is
 * confirmed. SendOne spreads a single deadline over its writes and reads through Within.
 * ModemConfirmedSend decides success from everything the modem said.
 */
#include "suite/messaging/modem_sms.h"

#include <algorithm>
#include <chrono>

#include "common/text.h"
#include "platform/serial.h"
#include "suite/messaging/notifications.h"
#include "suite/messaging/provider_call.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

using TClock = std::chrono::steady_clock;

constexpr char kCtrlZ = 26;
constexpr char kEscape = 27;

// Splits at each CR or LF and drops blank pieces: "OK\r\n" yields "OK", "" and "", so only "OK" is
// kept; start passing the end stops the loop.
std::vector<std::string> AnswerLines(std::string_view answer) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= answer.size()) {
    size_t end = answer.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = answer.size();
    if (std::string line = Trim(answer.substr(start, end - start)); !line.empty())
      lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool IsErrorLine(const std::string& line) {
  return line == "ERROR" || StartsWith(line, "+CMS ERROR") || StartsWith(line, "+CME ERROR");
}

// The modem has given its final answer to the text: an error, or the reference and OK.
bool FinalAnswer(std::string_view answer) {
  // An OK counts only after a +CMGS: line, so an earlier OK does not end the wait.
  bool confirmed = false;
  for (const std::string& line : AnswerLines(answer)) {
    if (IsErrorLine(line)) return true;
    if (StartsWith(line, "+CMGS:")) confirmed = true;
    if (confirmed && line == "OK") return true;
  }
  return false;
}

// Milliseconds until the deadline, at most `wanted`, never negative.
int Within(TClock::time_point deadline, int wanted) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
  // E.g. with 200 ms left and wanted 1500 the result is 200; past the deadline it is 0.
  return static_cast<int>(std::clamp<long long>(left.count(), 0, wanted));
}

// One exchange: text mode, the number, the text and Ctrl-Z, then the modem's answer.
bool SendOne(const std::string& port, const std::string& number, const std::string& text,
             const TModemTiming& timing) {
  // One deadline covers every step, so a slow modem cannot stretch one recipient past
  // recipient_budget_ms.
  const auto deadline = TClock::now() + std::chrono::milliseconds(timing.recipient_budget_ms);
  TSerialPort serial(port);
  if (!serial.IsOpen()) return false;  // missing, not a terminal, or held by another sender
  // Holds the command-phase bytes apart from reply, so FinalAnswer judges only what follows the
  // text while the last check still sees an ERROR to AT+CMGF.
  std::string answer;
  auto write_then_wait = [&](const std::string& bytes, int wait_ms) {
    if (!serial.Write(bytes, Within(deadline, timing.write_timeout_ms))) return false;
    answer += serial.ReadFor(Within(deadline, wait_ms));
    return true;
  };
  if (!write_then_wait("AT+CMGF=1\r", timing.text_mode_wait_ms) ||
      !write_then_wait("AT+CMGS=\"" + number + "\"\r", timing.number_wait_ms))
    return false;
  if (!serial.Write(text + kCtrlZ, Within(deadline, timing.write_timeout_ms))) return false;
  std::string reply = serial.ReadFor(Within(deadline, timing.send_wait_ms));
  // With no final answer yet, reading goes on until FinalAnswer holds for reply plus what
  // ReadUntil passes it, or the deadline comes; Within with the whole budget yields just the time
  // left.
  if (!FinalAnswer(reply))
    reply += serial.ReadUntil(
        [&reply](std::string_view more) { return FinalAnswer(reply + std::string(more)); },
        Within(deadline, timing.recipient_budget_ms));
  return ModemConfirmedSend(answer + reply);
}

}  // namespace

std::vector<std::string> ModemRecipients(std::string_view recipients) {
  std::vector<std::string> numbers;
  size_t start = 0;
  while (true) {
    size_t comma = recipients.find(',', start);
    // substr clamps an npos length, so the last piece runs to the end; "a,,b" gives three entries,
    // the middle one from an empty piece.
    numbers.push_back(NormalizePhone254(recipients.substr(start, comma - start)));
    if (comma == std::string_view::npos) return numbers;
    start = comma + 1;
  }
}

std::string ModemSafeText(std::string_view message) {
  std::string text;
  text.reserve(message.size());
  for (char c : message)
    if (c != kCtrlZ && c != kEscape) text += c;
  return text;
}

bool ModemConfirmedSend(std::string_view answer) {
  bool confirmed = false;
  for (const std::string& line : AnswerLines(answer)) {
    // An error line anywhere fails the send, even after a +CMGS: line.
    if (IsErrorLine(line)) return false;
    if (StartsWith(line, "+CMGS:")) confirmed = true;
  }
  return confirmed;
}

TApiReply ModemSendSms(TJsonStores& stores, const Json& settings, const std::string& request_port,
                       const std::string& recipients, const std::string& message,
                       const TModemTiming& timing) {
  std::string port = Trim(request_port);
  if (port.empty()) port = Trim(JsonTextOr(settings, "modemPort", ""));
  if (port.empty())
    return NotSentRefusal("No GSM modem port is selected. Click Scan Connected Hardware Now.");

  std::vector<std::string> numbers = ModemRecipients(recipients);
  std::string text = ModemSafeText(message);
  long long sent = 0;
  for (const std::string& number : numbers)
    if (!number.empty() && SendOne(port, number, text, timing)) ++sent;
  // Nothing is logged when no send was confirmed.
  if (sent == 0)
    return NotSentRefusal("GSM Modem port " + port +
                          " did not respond to AT+CMGS. Check SIM card & signal.");

  long long total = static_cast<long long>(numbers.size());
  // E.g. two confirmed out of three numbers gives "2/3".
  std::string counts = std::to_string(sent) + "/" + std::to_string(total);
  AppendSmsLog(stores, "GSM Modem (" + port + ")", "Sent",
               "Dispatched " + counts + " SMS via GSM modem", total);
  return SendJsonValue(Json{{"ok", true},
                            {"channel", "modem"},
                            {"sentCount", sent},
                            {"totalCount", total},
                            {"message", "Sent " + counts + " SMS via GSM Modem (" + port + ")."}});
}

}  // namespace tavora
