/*
 * Sends one SMS through a provider chosen by word. The word mspace goes to the MSpace send; other
 * words are looked up in a fixed table whose builders make the outbound call from the saved
 * smsProviderConfig object. A builder yields nothing when a required key is missing, which becomes
 * a 422 with that provider's own hint. A built call is sent, and its result becomes a 200 success
 * or a 502 naming the provider and the status code.
 */
#include "suite/messaging/sms_providers.h"

#include <optional>

#include "common/text.h"
#include "suite/messaging/mspace.h"
#include "suite/messaging/provider_call.h"
#include "suite/outbound_services.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

// Borrowed references to the caller's deployment settings, config and texts, valid only for the
// one send.
struct TSmsContext {
  const TDeploymentSettings& deployment;
  const Json& config;
  const std::string& app_name;
  const std::string& recipient;
  const std::string& message;

  // Reads a key as single-line text, so a value holding a line break counts as missing.
  std::string Key(const char* name, const std::string& fallback = "") const {
    return SingleLineText(config, name, fallback);
  }
};

using TBuildCall = std::optional<TProviderCall> (*)(const TSmsContext&);

// Africa's Talking answers test accounts, named exactly "sandbox", on a base of its own.
std::optional<TProviderCall> AfricasTalkingCall(const TSmsContext& sms) {
  std::string username = sms.Key("username");
  std::string api_key = sms.Key("apiKey");
  if (username.empty() || api_key.empty()) return std::nullopt;
  std::string sender_id = sms.Key("senderId");
  // The username is compared lower-cased, so any letter case of sandbox picks the sandbox base.
  const std::string& base = LowerAscii(username) == "sandbox"
                                ? sms.deployment.africasTalkingSandboxBase
                                : sms.deployment.africasTalkingBase;
  std::string body = "username=" + UrlEncode(username) + "&to=" + UrlEncode(sms.recipient) +
                     "&message=" + UrlEncode(sms.message);
  // The from field is sent only when a sender id was saved.
  if (!sender_id.empty()) body += "&from=" + UrlEncode(sender_id);
  return TProviderCall{TrimTrailingSlash(base) + "/version1/messaging",
                       std::move(body),
                       "application/x-www-form-urlencoded",
                       {"apiKey: " + api_key}};
}

std::optional<TProviderCall> TwilioCall(const TSmsContext& sms) {
  std::string account_sid = sms.Key("accountSid");
  std::string auth_token = sms.Key("authToken");
  std::string from_number = sms.Key("fromNumber");
  if (account_sid.empty() || auth_token.empty() || from_number.empty()) return std::nullopt;
  // The account id is one path segment, whatever was typed into it.
  std::string url = TrimTrailingSlash(sms.deployment.twilioBase) + "/2010-04-01/Accounts/" +
                    UrlEncode(account_sid) + "/Messages.json";
  // The recipient is sent as entered, only URL-encoded, with no digits stripped.
  std::string body = "To=" + UrlEncode(sms.recipient) + "&From=" + UrlEncode(from_number) +
                     "&Body=" + UrlEncode(sms.message);
  return TProviderCall{std::move(url),
                       std::move(body),
                       "application/x-www-form-urlencoded",
                       {BasicAuthHeader(account_sid, auth_token)}};
}

std::optional<TProviderCall> VonageCall(const TSmsContext& sms) {
  std::string api_key = sms.Key("apiKey");
  std::string api_secret = sms.Key("apiSecret");
  if (api_key.empty() || api_secret.empty()) return std::nullopt;
  std::string sender_id = sms.Key("senderId");
  // Without a saved sender id, the shop name is the sender.
  if (sender_id.empty()) sender_id = sms.app_name;
  // Only the recipient's digits are sent, so +254 700-123 becomes 254700123.
  Json body{{"api_key", api_key},
            {"api_secret", api_secret},
            {"from", sender_id},
            {"to", DigitsOnly(sms.recipient)},
            {"text", sms.message}};
  return TProviderCall{TrimTrailingSlash(sms.deployment.vonageBase) + "/sms/json",
                       CompactJson(body),
                       "application/json",
                       {}};
}

std::optional<TProviderCall> ClickSendCall(const TSmsContext& sms) {
  std::string username = sms.Key("username");
  std::string api_key = sms.Key("apiKey");
  if (username.empty() || api_key.empty()) return std::nullopt;
  // Hand-built JSON in which the message and recipient are escaped and the source is a fixed word.
  std::string body = R"({"messages":[{"source":"tavora","body":")" + JsonEscape(sms.message) +
                     R"(","to":")" + JsonEscape(sms.recipient) + R"("}]})";
  return TProviderCall{TrimTrailingSlash(sms.deployment.clickSendBase) + "/v3/sms/send",
                       std::move(body),
                       "application/json",
                       {BasicAuthHeader(username, api_key)}};
}

struct TSmsProvider {
  const char* word;
  const char* label;
  const char* missing_keys;
  TBuildCall build;
};

// Each word is matched exactly against the provider choice, which is already lower-cased.
constexpr TSmsProvider kSmsProviders[] = {
    {"africastalking", "Africa's Talking",
     "Save your Africa's Talking Username & Secret Key first.", AfricasTalkingCall},
    {"twilio", "Twilio", "Save your Twilio Account ID, Secret Key & From Number first.",
     TwilioCall},
    {"vonage", "Vonage", "Save your Vonage Key & Secret first.", VonageCall},
    {"clicksend", "ClickSend", "Save your ClickSend Username & Secret Key first.", ClickSendCall},
};

const TSmsProvider* FindSmsProvider(const std::string& word) {
  for (const TSmsProvider& provider : kSmsProviders)
    if (word == provider.word) return &provider;
  return nullptr;
}

}  // namespace

TApiReply SendSmsViaProvider(const TOutboundServices& messaging, const Json& request,
                             const Json& settings, const std::string& recipient,
                             const std::string& message) {
  // The request's provider wins over the saved smsProvider, which wins over mspace.
  std::string word =
      ChoiceWord(request, "provider", JsonTextOr(settings, "smsProvider", ""), "mspace");
  // mspace needs no smsProviderConfig, so it is checked before the config.
  if (word == "mspace") return MspaceSend(messaging, request, settings, recipient, message);
  const Json* config = ConfigObject(settings, "smsProviderConfig");
  // Checked before the provider lookup, so an unknown word with no config object gets this hint
  // rather than the unsupported-provider one.
  if (!config) return NotSentRefusal("Save your SMS provider credentials first.");
  const TSmsProvider* provider = FindSmsProvider(word);
  if (!provider) return NotSentRefusal("Unsupported SMS provider.");

  TSmsContext sms{messaging.deployment, *config, messaging.shop.name, recipient, message};
  // Each builder takes its endpoint base from the deployment settings, with a trailing slash
  // trimmed before the path is added.
  std::optional<TProviderCall> call = provider->build(sms);
  if (!call) return NotSentRefusal(provider->missing_keys);
  THttpResult result = SendProviderCall(messaging.outbound, *call);
  std::string label = provider->label;
  if (Delivered(result)) return SentReply("SMS sent via " + label + "!");
  // The code is the HTTP status, which is 0 when no answer arrived.
  return ProviderFailedReply("Could not send via " + label + " (code " +
                             std::to_string(result.status) + "). Please check your settings.");
}

}  // namespace tavora
