/*
 * Sends one WhatsApp message through a provider chosen by word. The word direct_wa answers at once
 * without any outbound call, leaving the screen to open the chat. The other words build one call
 * from the saved waProviderConfig object, each with its own address and body shape. A missing
 * required key gives a 422 with the provider's hint, and a built call that is not delivered gives
 * a 502 with the status code.
 */
#include "suite/messaging/whatsapp_providers.h"

#include <optional>

#include "common/text.h"
#include "suite/deployment.h"
#include "suite/messaging/provider_call.h"
#include "suite/outbound_services.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

const char* const kWhatsAppPrefix = "whatsapp:";

struct TWhatsAppContext {
  const TDeploymentSettings& deployment;
  const Json& config;
  const std::string& recipient;
  const std::string& message;

  // Single-line read: a key holding a line break counts as missing, and there is no fallback.
  std::string Key(const char* name) const { return SingleLineText(config, name); }
};

std::optional<TProviderCall> MetaCloudCall(const TWhatsAppContext& wa) {
  std::string phone_number_id = wa.Key("phoneNumberId");
  std::string access_token = wa.Key("accessToken");
  if (phone_number_id.empty() || access_token.empty()) return std::nullopt;
  // The phone-number id is one path segment, whatever was typed into it.
  std::string url = TrimTrailingSlash(wa.deployment.graphApiBase) + "/v21.0/" +
                    UrlEncode(phone_number_id) + "/messages";
  // The recipient goes in as digits only and the message JSON-escaped, so +254 700 123 becomes
  // 254700123.
  std::string body = FillJsonTemplate(
      R"({"messaging_product":"whatsapp","to":"%s","type":"text","text":{"body":"%s"}})",
      {DigitsOnly(wa.recipient), wa.message});
  return TProviderCall{std::move(url),
                       std::move(body),
                       "application/json",
                       {"Authorization: Bearer " + access_token}};
}

std::optional<TProviderCall> TwilioWhatsAppCall(const TWhatsAppContext& wa) {
  std::string account_sid = wa.Key("accountSid");
  std::string auth_token = wa.Key("authToken");
  std::string from = wa.Key("fromNumber");
  if (account_sid.empty() || auth_token.empty() || from.empty()) return std::nullopt;
  // A recipient that already carries the whatsapp: prefix is sent unchanged; otherwise only its
  // digits are kept behind whatsapp:+, so +1 555 0100 becomes whatsapp:+15550100.
  std::string to = wa.recipient;
  if (!StartsWith(to, kWhatsAppPrefix)) to = std::string(kWhatsAppPrefix) + "+" + DigitsOnly(to);
  // The sender keeps its saved text and only gains the prefix, with no digits stripped and no plus
  // sign added.
  if (!StartsWith(from, kWhatsAppPrefix)) from = kWhatsAppPrefix + from;
  std::string url = TrimTrailingSlash(wa.deployment.twilioBase) + "/2010-04-01/Accounts/" +
                    UrlEncode(account_sid) + "/Messages.json";
  std::string body =
      "To=" + UrlEncode(to) + "&From=" + UrlEncode(from) + "&Body=" + UrlEncode(wa.message);
  return TProviderCall{std::move(url),
                       std::move(body),
                       "application/x-www-form-urlencoded",
                       {BasicAuthHeader(account_sid, auth_token)}};
}

// UltraMsg is reached at the instance address exactly as saved; it reads the key from the body.
std::optional<TProviderCall> UltraMsgCall(const TWhatsAppContext& wa) {
  std::string instance_url = wa.Key("instanceUrl");
  std::string access_token = wa.Key("accessToken");
  if (instance_url.empty() || access_token.empty()) return std::nullopt;
  // The token travels both in the body and in the Bearer header; the recipient is sent as entered,
  // JSON-escaped.
  std::string body = FillJsonTemplate(R"({"token":"%s","to":"%s","body":"%s"})",
                                      {access_token, wa.recipient, wa.message});
  // The saved address is the whole endpoint, with no trailing slash trimmed and no path added.
  return TProviderCall{std::move(instance_url),
                       std::move(body),
                       "application/json",
                       {"Authorization: Bearer " + access_token}};
}

struct TWhatsAppProvider {
  const char* word;
  const char* missing_keys;
  std::optional<TProviderCall> (*build)(const TWhatsAppContext&);
};

constexpr TWhatsAppProvider kWhatsAppProviders[] = {
    {"meta_cloud", "Save your Meta WhatsApp Phone Number ID & Access Key first.", MetaCloudCall},
    {"twilio_wa", "Save Twilio WhatsApp credentials first.", TwilioWhatsAppCall},
    {"ultramsg", "Save your WhatsApp Service Link & Access Key first.", UltraMsgCall},
};

}  // namespace

TApiReply SendWhatsAppViaProvider(const TOutboundServices& messaging, const Json& request,
                                  const Json& settings, const std::string& recipient,
                                  const std::string& message) {
  std::string word =
      ChoiceWord(request, "provider", JsonTextOr(settings, "waProvider", ""), "direct_wa");
  // Chosen before the config is read, so direct_wa works with no WhatsApp settings saved.
  if (word == "direct_wa")
    return SendJsonValue(
        Json{{"ok", true}, {"directWa", true}, {"message", "Opening WhatsApp directly."}});
  const Json* config = ConfigObject(settings, "waProviderConfig");
  if (!config) return NotSentRefusal("Save your WhatsApp Business settings first.");
  // The loop does not stop at a match, but the table's words are distinct, so at most one entry
  // matches.
  const TWhatsAppProvider* provider = nullptr;
  for (const TWhatsAppProvider& candidate : kWhatsAppProviders)
    if (word == candidate.word) provider = &candidate;
  if (!provider) return NotSentRefusal("Unsupported WhatsApp provider.");

  TWhatsAppContext wa{messaging.deployment, *config, recipient, message};
  std::optional<TProviderCall> call = provider->build(wa);
  if (!call) return NotSentRefusal(provider->missing_keys);
  THttpResult result = SendProviderCall(messaging.outbound, *call);
  if (Delivered(result)) return SentReply("WhatsApp message sent!");
  // The code is the HTTP status, which is 0 when no answer arrived.
  return ProviderFailedReply("Could not send WhatsApp message (code " +
                             std::to_string(result.status) + "). Please check your settings.");
}

}  // namespace tavora
