#include "suite/messaging/routes.h"

#include "common/text.h"
#include "suite/messaging/email_providers.h"
#include "suite/messaging/mspace.h"
#include "suite/messaging/provider_call.h"
#include "suite/messaging/sms_providers.h"
#include "suite/messaging/whatsapp_providers.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

Json LoadIntegrationSettings(TTavoraManager& manager) {
  return manager.LoadJsonStore(TStore::Integrations);
}

std::string TrimmedText(const Json& body, const char* name) {
  return Trim(JsonTextOr(body, name, ""));
}

}  // namespace

TApiReply MessagingSend(TTavoraManager& manager, const Json& body) {
  std::string channel = ChoiceWord(body, "channel", "", "sms");
  std::string recipient = TrimmedText(body, "recipient");
  std::string message = TrimmedText(body, "message");
  if (recipient.empty() || message.empty())
    return NotSentRefusal("Enter recipient and message first.");

  Json settings = LoadIntegrationSettings(manager);
  if (channel == "sms") return SendSmsViaProvider(manager, body, settings, recipient, message);
  if (channel == "whatsapp")
    return SendWhatsAppViaProvider(manager, body, settings, recipient, message);
  if (channel == "email") {
    std::string subject = TrimmedText(body, "subject");
    if (subject.empty()) subject = manager.AppName() + " Notification";
    return SendEmailViaProvider(manager, body, settings, {recipient, subject, message});
  }
  return NotSentRefusal("Unknown messaging channel.");
}

TApiReply SmsSend(TTavoraManager& manager, const Json& body, const TModemTiming& modem_timing) {
  std::string recipients =
      TrimmedText(body, body.contains("recipient") ? "recipient" : "recipients");
  std::string message = TrimmedText(body, "message");
  if (recipients.empty() || message.empty())
    return NotSentRefusal("Recipient phone number(s) and SMS message text are required.");

  Json settings = LoadIntegrationSettings(manager);
  std::string channel =
      ChoiceWord(body, "channel", JsonTextOr(settings, "defaultSmsChannel", ""), "mspace");
  if (channel == "modem")
    return ModemSendSms(manager, settings, TrimmedText(body, "modemPort"), recipients, message,
                        modem_timing);
  return MspaceSend(manager, body, settings, recipients, message);
}

void AddMessagingRoutes(TRouteTable& table, TTavoraManager& manager) {
  // Sending was always a write for the staff-access gate: read-only accounts may not.
  table.push_back(
      {"POST",
       "/api/tavora/messaging/send",
       {TAccessNeed::Create},
       TBodyKind::Json,
       [&manager](const TRouteCall& request) { return MessagingSend(manager, request.body); }});
  table.push_back(
      {"POST",
       "/api/tavora/sms/send",
       {TAccessNeed::Create},
       TBodyKind::Json,
       [&manager](const TRouteCall& request) { return SmsSend(manager, request.body); }});
}

}  // namespace tavora
