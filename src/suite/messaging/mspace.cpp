/*
 * Sends one SMS request to MSpace in one of three forms and turns its reply into a JSON answer
 * plus a message-log entry. Credentials come from the request's overrides or the saved settings.
 * The endpoint comes from the environment, the settings or the deployment default. BuildMspaceCall
 * shapes the request by method. An HTTP failure yields a bad-gateway refusal, a reply with a
 * "message" array is counted per recipient through CountedReply, and any other reply is passed
 * back as shortened raw text.
 */
#include "suite/messaging/mspace.h"

#include <cstdlib>

#include "common/text.h"
#include "http/refusal.h"
#include "suite/deployment.h"
#include "suite/messaging/notifications.h"
#include "suite/messaging/provider_call.h"
#include "suite/outbound_services.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

const char* const kMspaceChannel = "MSpace Bulk SMS v2";

struct TMspaceCredentials {
  std::string api_key;
  std::string username;
  std::string sender_id;
  std::string method;
};

// The request's value when it sent the member as a text, else the saved one.
std::string OverriddenText(const Json& overrides, const Json& settings, const char* name,
                           const std::string& fallback = "") {
  if (JsonText(overrides, name)) return SingleLineText(overrides, name);
  return SingleLineText(settings, name, fallback);
}

// The method is upper-cased with POST_JSON as its default, so "get" selects GET, and any value
// other than GET or POST_XML builds the JSON form.
TMspaceCredentials ReadCredentials(const Json& overrides, const Json& settings) {
  return {OverriddenText(overrides, settings, "mspaceApiKey"),
          OverriddenText(overrides, settings, "mspaceUsername"),
          OverriddenText(overrides, settings, "mspaceSenderId"),
          UpperAscii(OverriddenText(overrides, settings, "mspaceMethod", "POST_JSON"))};
}

// Each comma-separated recipient percent-encoded on its own; the commas stay, since MSpace
// reads them as the list separator inside its path.
std::string EncodeRecipientList(std::string_view recipients) {
  std::string encoded;
  size_t start = 0;
  while (true) {
    size_t comma = recipients.find(',', start);
    // substr clamps the npos length, so the last piece runs to the end; "a,b" becomes
    // UrlEncode("a") + "," + UrlEncode("b").
    encoded += UrlEncode(recipients.substr(start, comma - start));
    if (comma == std::string_view::npos) return encoded;
    encoded += ',';
    start = comma + 1;
  }
}

TProviderCall BuildMspaceCall(const std::string& endpoint, const TMspaceCredentials& login,
                              const std::string& recipients, const std::string& message) {
  // The GET form carries every credential, the key included, as path segments; the POST forms send
  // the key in an apikey header and leave it out of the body.
  if (login.method == "GET") {
    TProviderCall call;
    call.method = "GET";
    call.url = endpoint + "/apikey=" + UrlEncode(login.api_key) +
               "/username=" + UrlEncode(login.username) +
               "/senderId=" + UrlEncode(login.sender_id) +
               "/recipient=" + EncodeRecipientList(recipients) + "/message=" + UrlEncode(message);
    return call;
  }
  std::vector<std::string> headers{"apikey: " + login.api_key};
  if (login.method == "POST_XML") {
    // The recipient list goes into one element as the comma-separated text given.
    std::string body = "<sms><username>" + XmlEscape(login.username) + "</username>" +
                       "<senderId>" + XmlEscape(login.sender_id) + "</senderId>" + "<recipient>" +
                       XmlEscape(recipients) + "</recipient>" + "<message>" + XmlEscape(message) +
                       "</message>" + "</sms>";
    TProviderCall call{endpoint, std::move(body), "application/xml", std::move(headers)};
    // XML requests also ask for an XML reply.
    call.accept = "application/xml";
    return call;
  }
  Json body{{"username", login.username},
            {"senderId", login.sender_id},
            {"recipient", recipients},
            {"message", message}};
  return TProviderCall{endpoint, CompactJson(body), "application/json", std::move(headers)};
}

bool IsConfirmed(const Json& entry) {
  if (!entry.is_object()) return false;
  auto status = entry.find("status");
  if (status == entry.end()) return false;
  // Status 111 counts whether MSpace sends it as the number 111 or the text "111".
  if (status->is_number()) return status->get<double>() == 111;
  return status->is_string() && status->get<std::string>() == "111";
}

TApiReply CountedReply(TJsonStores& stores, Json reply) {
  // The caller has checked that "message" is an array; entries is read before reply is moved into
  // the answer below.
  const Json& entries = reply["message"];
  long long total = static_cast<long long>(entries.size());
  long long sent = 0;
  for (const Json& entry : entries)
    if (IsConfirmed(entry)) ++sent;
  std::string counts = std::to_string(sent) + "/" + std::to_string(total);
  // One entry for the whole batch: "Sent (111)" when any recipient has status 111, else
  // "Rejected"; e.g. 2 of 3 confirmed gives "2/3".
  AppendSmsLog(stores, kMspaceChannel, sent >= 1 ? "Sent (111)" : "Rejected",
               counts + " message(s) accepted by MSpace v2", total);
  return SendJsonValue(Json{{"ok", sent >= 1},
                            {"channel", "mspace"},
                            {"sentCount", sent},
                            {"totalCount", total},
                            {"mspaceResponse", std::move(reply)},
                            {"message", "MSpace Bulk SMS v2 dispatched: " + counts +
                                            " recipient(s) confirmed (status 111)."}});
}

}  // namespace

std::string CutAtCharacter(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  size_t end = max_bytes;
  // Back off over continuation bytes (10xxxxxx) to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

std::string MspaceEndpoint(const TDeploymentSettings& deployment, const Json& integrations) {
  const char* env = std::getenv("TAVORA_MSPACE_URL");
  // The environment variable outranks the saved endpoint; a value that is only a slash becomes
  // blank after trimming and is passed over.
  std::string from_env = TrimTrailingSlash(env ? env : "");
  if (!from_env.empty()) return from_env;
  std::string stored = TrimTrailingSlash(JsonTextOr(integrations, "mspaceEndpoint", ""));
  if (!stored.empty()) return stored;
  return DefaultMspaceEndpoint(deployment);
}

TApiReply MspaceSend(const TOutboundServices& messaging, const Json& overrides,
                     const Json& settings, const std::string& recipients,
                     const std::string& message) {
  TMspaceCredentials login = ReadCredentials(overrides, settings);
  // The method is not checked here, since any unknown value builds the JSON form.
  if (login.api_key.empty() || login.username.empty() || login.sender_id.empty())
    return NotSentRefusal("Enter your MSpace Username, Secret Key, and Sender ID first.");
  TProviderCall call =
      BuildMspaceCall(MspaceEndpoint(messaging.deployment, settings), login, recipients, message);
  THttpResult result = SendProviderCall(messaging.outbound, call);

  // A transport failure and an HTTP error are handled alike: one log entry counting one message,
  // and a bad-gateway refusal carrying the status.
  if (!result.ok || result.status >= 400) {
    std::string code = std::to_string(result.status);
    AppendSmsLog(messaging.stores, kMspaceChannel, "Failed (HTTP " + code + ")",
                 "Check endpoint URL, lowercase apikey header, username & senderId.", 1);
    return RefusalAnswer(TRefusalKind::BadGateway,
                         Json{{"ok", false},
                              {"httpStatus", result.status},
                              {"error", "Could not send via MSpace (error " + code +
                                            "). Check your Username, Secret Key, and Sender ID."}});
  }
  Json reply = ParseJsonOrDiscarded(result.body);
  // Only an object whose "message" member is an array is counted per recipient; anything else is
  // logged as one dispatched message.
  if (reply.is_object() && reply.contains("message") && reply["message"].is_array())
    return CountedReply(messaging.stores, std::move(reply));
  AppendSmsLog(messaging.stores, kMspaceChannel, "Dispatched", "MSpace response received", 1);
  return SendJsonValue(Json{{"ok", true},
                            {"channel", "mspace"},
                            {"message", "Message sent via MSpace."},
                            {"raw", CutAtCharacter(result.body, kMspaceRawBytes)}});
}

}  // namespace tavora
