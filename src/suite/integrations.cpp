#include "suite/integrations.h"

#include "common/text.h"
#include "suite/deployment.h"
#include "suite/json_stores.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

// A present member that is not a text reads as `fallback`; an absent member leaves the stored
// value alone (nullopt).
std::optional<std::string> SentText(const Json& body, const char* name,
                                    const std::string& fallback = "") {
  if (!body.contains(name)) return std::nullopt;
  return Trim(JsonTextOr(body, name, fallback));
}

void SetText(Json& doc, const Json& body, const char* name) {
  if (auto value = SentText(body, name)) doc[name] = *value;
}

void SetUpper(Json& doc, const Json& body, const char* name, const std::string& fallback) {
  if (auto value = SentText(body, name, fallback)) doc[name] = UpperAscii(*value);
}

void SetLower(Json& doc, const Json& body, const char* name, const std::string& fallback) {
  if (auto value = SentText(body, name, fallback)) doc[name] = LowerAscii(*value);
}

// A new secret replaces the stored one only when not blank; the clear flag, applied after it,
// wins over a secret sent in the same request.
void SetSecret(Json& doc, const Json& body, const char* name, const char* clear_flag) {
  if (auto value = SentText(body, name); value && !value->empty()) doc[name] = *value;
  if (JsonBoolOr(body, clear_flag, false)) doc[name] = "";
}

// Credential keys inside the provider configuration objects. The view shows them masked; a
// save that sends a key back as its mask keeps the stored value.
constexpr const char* kConfigSecretKeys[] = {"apiKey", "apiSecret", "authToken", "accessToken"};

Json MaskConfigSecrets(Json config) {
  for (const char* key : kConfigSecretKeys)
    if (auto value = JsonText(config, key)) config[key] = MaskSecret(*value);
  return config;
}

void SetObject(Json& doc, const Json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_object()) return;
  Json sent = *it;
  const Json stored = doc.contains(name) ? doc[name] : Json::object();
  for (const char* key : kConfigSecretKeys) {
    std::string kept = JsonTextOr(stored, key, "");
    auto value = JsonText(sent, key);
    if (value && !Trim(kept).empty() && *value == MaskSecret(kept)) sent[key] = kept;
  }
  doc[name] = sent;
}

void SetBool(Json& doc, const Json& body, const char* name, bool fallback) {
  if (body.contains(name)) doc[name] = JsonBoolOr(body, name, fallback);
}

void ApplyIntegrationBody(Json& doc, const Json& body, const std::string& default_endpoint) {
  SetText(doc, body, "paystackPublicKey");
  SetSecret(doc, body, "paystackSecretKey", "clearPaystackSecret");
  SetUpper(doc, body, "paystackCurrency", "KES");
  SetText(doc, body, "paypalClientId");
  SetSecret(doc, body, "paypalClientSecret", "clearPaypalSecret");
  SetLower(doc, body, "paypalMode", "live");
  if (auto endpoint = SentText(body, "mspaceEndpoint"))
    doc["mspaceEndpoint"] = endpoint->empty() ? default_endpoint : *endpoint;
  SetSecret(doc, body, "mspaceApiKey", "clearMspaceApiKey");
  SetText(doc, body, "mspaceUsername");
  SetText(doc, body, "mspaceSenderId");
  SetUpper(doc, body, "mspaceMethod", "POST_JSON");
  SetLower(doc, body, "smsProvider", "mspace");
  SetObject(doc, body, "smsProviderConfig");
  SetLower(doc, body, "emailProvider", "resend");
  SetObject(doc, body, "emailProviderConfig");
  SetLower(doc, body, "waProvider", "direct_wa");
  SetObject(doc, body, "waProviderConfig");
  SetLower(doc, body, "defaultSmsChannel", "mspace");
  for (const char* name : {"defaultPrinter", "modemPort", "modemModel", "simNetwork"})
    SetText(doc, body, name);
  if (body.contains("modemImei")) doc["modemImei"] = DigitsOnly(JsonTextOr(body, "modemImei", ""));
  SetUpper(doc, body, "syncRoomCode", "");
  if (auto passkey = SentText(body, "syncPasskey"); passkey && !passkey->empty())
    doc["syncPasskey"] = *passkey;
  SetBool(doc, body, "cloudSyncEnabled", false);
  SetBool(doc, body, "notificationsEnabled", true);
}

bool Configured(const Json& stored, const char* name) {
  return !Trim(JsonTextOr(stored, name, "")).empty();
}

Json MaskedConfig(const Json& stored, const char* name) {
  auto it = stored.find(name);
  return it != stored.end() && it->is_object() ? MaskConfigSecrets(*it) : Json::object();
}

}  // namespace

Json IntegrationDefaults(const std::string& default_mspace_endpoint) {
  return Json{{"paystackPublicKey", ""},     {"paystackSecretKey", ""},
              {"paystackCurrency", "KES"},   {"paypalClientId", ""},
              {"paypalClientSecret", ""},    {"paypalMode", "live"},
              {"mspaceEndpoint", default_mspace_endpoint},
              {"mspaceApiKey", ""},          {"mspaceUsername", ""},
              {"mspaceSenderId", ""},        {"mspaceMethod", "POST_JSON"},
              {"defaultSmsChannel", "mspace"}, {"defaultPrinter", ""},
              {"modemPort", ""},             {"modemImei", ""},
              {"modemModel", ""},            {"simNetwork", ""},
              {"syncRoomCode", ""},          {"syncPasskey", ""},
              {"cloudSyncEnabled", false},   {"lastCloudSyncAt", ""},
              {"notificationsEnabled", true}};
}

namespace {

// Every text the integration settings keep: keys, names and addresses, and each provider's
// settings object as a whole.
std::optional<TApiReply> RefuseOverlongIntegrationText(const Json& body) {
  return RefuseOverlongMembers(
      body, {{"paystackPublicKey", "Paystack public key", kMaxShortText},
             {"paystackSecretKey", "Paystack secret key", kMaxShortText},
             {"paystackCurrency", "Paystack currency", kMaxShortText},
             {"paypalClientId", "PayPal client id", kMaxShortText},
             {"paypalClientSecret", "PayPal client secret", kMaxShortText},
             {"paypalMode", "PayPal mode", kMaxShortText},
             {"mspaceEndpoint", "MSpace endpoint", kMaxShortText},
             {"mspaceApiKey", "MSpace API key", kMaxShortText},
             {"mspaceUsername", "MSpace username", kMaxShortText},
             {"mspaceSenderId", "MSpace sender id", kMaxShortText},
             {"mspaceMethod", "MSpace method", kMaxShortText},
             {"smsProvider", "SMS provider", kMaxShortText},
             {"smsProviderConfig", "SMS provider settings", kMaxNoteText},
             {"emailProvider", "Email provider", kMaxShortText},
             {"emailProviderConfig", "Email provider settings", kMaxNoteText},
             {"waProvider", "WhatsApp provider", kMaxShortText},
             {"waProviderConfig", "WhatsApp provider settings", kMaxNoteText},
             {"defaultSmsChannel", "Default SMS channel", kMaxShortText},
             {"defaultPrinter", "Default printer", kMaxShortText},
             {"modemPort", "Modem port", kMaxShortText},
             {"modemModel", "Modem model", kMaxShortText},
             {"simNetwork", "SIM network", kMaxShortText},
             {"modemImei", "Modem IMEI", kMaxShortText},
             {"syncRoomCode", "Sync room code", kMaxShortText},
             {"syncPasskey", "Sync passkey", kMaxShortText}});
}

}  // namespace

TApiReply SaveIntegrations(TJsonStores& stores, const TDeploymentSettings& deployment,
                           const Json& body) {
  if (auto refused = RefuseOverlongIntegrationText(body)) return *refused;
  std::string default_endpoint = DefaultMspaceEndpoint(deployment);
  stores.Update(TStore::Integrations,
                [&](Json& doc) { ApplyIntegrationBody(doc, body, default_endpoint); });
  return SendJsonValue(
      Json{{"ok", true}, {"message", "Saved Paystack, MSpace Bulk SMS & Hardware preferences."}});
}

Json IntegrationsView(const Json& stored, const std::string& default_mspace_endpoint) {
  auto text = [&stored](const char* name, const char* fallback = "") {
    return JsonTextOr(stored, name, fallback);
  };
  Json view = Json::object();
  view["paystackPublicKey"] = text("paystackPublicKey");
  view["paystackSecretConfigured"] = Configured(stored, "paystackSecretKey");
  view["paystackSecretMask"] = MaskSecret(text("paystackSecretKey"));
  view["paystackCurrency"] = text("paystackCurrency", "KES");
  view["paypalClientId"] = text("paypalClientId");
  view["paypalSecretConfigured"] = Configured(stored, "paypalClientSecret");
  view["paypalSecretMask"] = MaskSecret(text("paypalClientSecret"));
  view["paypalMode"] = text("paypalMode", "live");
  view["mspaceEndpoint"] = JsonTextOr(stored, "mspaceEndpoint", default_mspace_endpoint);
  view["mspaceApiKeyConfigured"] = Configured(stored, "mspaceApiKey");
  view["mspaceApiKeyMask"] = MaskSecret(text("mspaceApiKey"));
  view["mspaceUsername"] = text("mspaceUsername");
  view["mspaceSenderId"] = text("mspaceSenderId");
  view["mspaceMethod"] = text("mspaceMethod", "POST_JSON");
  view["smsProvider"] = text("smsProvider", "mspace");
  view["smsProviderConfig"] = MaskedConfig(stored, "smsProviderConfig");
  view["emailProvider"] = text("emailProvider", "resend");
  view["emailProviderConfig"] = MaskedConfig(stored, "emailProviderConfig");
  view["waProvider"] = text("waProvider", "direct_wa");
  view["waProviderConfig"] = MaskedConfig(stored, "waProviderConfig");
  view["defaultSmsChannel"] = text("defaultSmsChannel", "mspace");
  for (const char* name :
       {"defaultPrinter", "modemPort", "modemImei", "modemModel", "simNetwork", "syncRoomCode"})
    view[name] = text(name);
  view["syncPasskeyConfigured"] = Configured(stored, "syncPasskey");
  view["cloudSyncEnabled"] = JsonBoolOr(stored, "cloudSyncEnabled", false);
  view["lastCloudSyncAt"] = text("lastCloudSyncAt");
  view["notificationsEnabled"] = JsonBoolOr(stored, "notificationsEnabled", true);
  return view;
}

void AddIntegrationRoutes(TRouteTable& table, TJsonStores& stores,
                          const TDeploymentSettings& deployment) {
  table.push_back({"POST",
                   "/api/tavora/integrations",
                   {TAccessNeed::Settings},
                   TBodyKind::Json,
                   [&stores, &deployment](const TRouteCall& request) {
                     return SaveIntegrations(stores, deployment, request.body);
                   }});
}

}  // namespace tavora
