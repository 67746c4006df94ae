/*
 * Dispatches the two sending routes: the messaging route picks SMS, WhatsApp or e-mail by channel
 * and hands over to the provider sends, while the bulk SMS route picks the GSM modem or MSpace.
 * Both refuse a blank recipient or message with 422 before loading the integration settings, and
 * both routes need create access.
 */
#include "suite/messaging/routes.h"

#include "common/text.h"
#include "suite/json_stores.h"
#include "suite/messaging/email_providers.h"
#include "suite/messaging/mspace.h"
#include "suite/messaging/provider_call.h"
#include "suite/messaging/sms_providers.h"
#include "suite/messaging/whatsapp_providers.h"
#include "suite/outbound_services.h"
#include "suite/shop_identity.h"

namespace tavora {
namespace {

std::string TrimmedText(const Json& body, const char* name) {
  return Trim(JsonTextOr(body, name, ""));
}

}  // namespace

TApiReply MessagingSend(const TOutboundServices& messaging, const Json& body) {
  // A missing or blank channel means sms; the word is lower-cased, so SMS matches too.
  std::string channel = ChoiceWord(body, "channel", "", "sms");
  std::string recipient = TrimmedText(body, "recipient");
  std::string message = TrimmedText(body, "message");
  if (recipient.empty() || message.empty())
    return NotSentRefusal("Enter recipient and message first.");

  Json settings = messaging.stores.Load(TStore::Integrations);
  // The channel word is matched exactly; any word other than sms, whatsapp or email reaches the
  // unknown-channel refusal.
  if (channel == "sms") return SendSmsViaProvider(messaging, body, settings, recipient, message);
  if (channel == "whatsapp")
    return SendWhatsAppViaProvider(messaging, body, settings, recipient, message);
  if (channel == "email") {
    std::string subject = TrimmedText(body, "subject");
    // A blank subject becomes the shop name followed by " Notification".
    if (subject.empty()) subject = messaging.shop.name + " Notification";
    return SendEmailViaProvider(messaging, body, settings, {recipient, subject, message});
  }
  return NotSentRefusal("Unknown messaging channel.");
}

TApiReply SmsSend(const TOutboundServices& messaging, const Json& body,
                  const TModemTiming& modem_timing) {
  std::string recipients =
      TrimmedText(body, body.contains("recipient") ? "recipient" : "recipients");
  std::string message = TrimmedText(body, "message");
  if (recipients.empty() || message.empty())
    return NotSentRefusal("Recipient phone number(s) and SMS message text are required.");

  Json settings = messaging.stores.Load(TStore::Integrations);
  // The request's channel wins, then the saved defaultSmsChannel, then mspace.
  std::string channel =
      ChoiceWord(body, "channel", JsonTextOr(settings, "defaultSmsChannel", ""), "mspace");
  if (channel == "modem")
    return ModemSendSms(messaging.stores, settings, TrimmedText(body, "modemPort"), recipients,
                        message, modem_timing);
  // Every channel word other than modem, unknown ones included, sends through MSpace.
  return MspaceSend(messaging, body, settings, recipients, message);
}

void AddMessagingRoutes(TRouteTable& table, const TOutboundServices& messaging) {
  // Sending was always a write for the staff-access gate: read-only accounts may not.
  table.push_back(
      {"POST",
       "/api/tavora/messaging/send",
       {TAccessNeed::Create},
       TBodyKind::Json,
       [messaging](const TRouteCall& request) { return MessagingSend(messaging, request.body); }});
  table.push_back(
      {"POST",
       "/api/tavora/sms/send",
       {TAccessNeed::Create},
       TBodyKind::Json,
       [messaging](const TRouteCall& request) { return SmsSend(messaging, request.body); }});
}

}  // namespace tavora
