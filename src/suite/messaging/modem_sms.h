// Text messages through a GSM modem on a serial port, in the modem's text mode (AT+CMGF=1,
// AT+CMGS). Each recipient is one exchange on the port, held exclusively while it runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "http/http_types.h"

namespace tavora {

class TJsonStores;

// The waits of one exchange; tests shorten them.
struct TModemTiming {
  int write_timeout_ms = 3000;     // for the modem to take the bytes of one write
  int text_mode_wait_ms = 300;     // after AT+CMGF=1
  int number_wait_ms = 350;        // after AT+CMGS="<number>", for the "> " prompt
  int send_wait_ms = 1500;         // after the text and Ctrl-Z
  int recipient_budget_ms = 9000;  // the whole exchange of one recipient
};

// The recipients text split at every comma, each piece in the "+254" form; a piece without
// digits stays as an empty entry (it counts in the total but is not sent).
std::vector<std::string> ModemRecipients(std::string_view recipients);

// The message without Ctrl-Z (26) and Esc (27): either would end or cancel the text early and
// leave the rest to be read by the modem as commands.
std::string ModemSafeText(std::string_view message);

// The modem confirmed the message: a "+CMGS:" line arrived and no "ERROR", "+CMS ERROR" or
// "+CME ERROR" line.
bool ModemConfirmedSend(std::string_view answer);

// Sends `message` to every recipient through the request's port (else the saved "modemPort")
// and answers the SMS route: 200 with the counts and one log entry when at least one was
// confirmed, 422 when no port is chosen or none was confirmed. Call without the message log's
// lock held.
TApiReply ModemSendSms(TJsonStores& stores, const Json& settings, const std::string& request_port,
                       const std::string& recipients, const std::string& message,
                       const TModemTiming& timing = {});

}  // namespace tavora
