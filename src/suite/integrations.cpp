/*
 * Saves integration settings and shows them back. SaveIntegrations refuses a body with overlong
 * texts, then, inside TJsonStores::Update, applies each member through small Set helpers that
 * write the stored document only when the body names that member, and collects the display names
 * of the groups touched into TSavedSettings for the reply message. IntegrationsView turns the
 * stored document into what the user interface sees, filling fallbacks and reducing secrets to
 * configured flags and masks; provider settings objects are masked key by key. SetObject reverses
 * that masking on save, keeping a stored credential when the body sends back its mask.
 */
#include "suite/integrations.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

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
  // Trimmed, so a value of only spaces saves as empty.
  return Trim(JsonTextOr(body, name, fallback));
}

// Each Set... applies one member of the body and answers whether it saved anything.
bool SetText(Json& doc, const Json& body, const char* name) {
  auto value = SentText(body, name);
  // Any present member counts as saved, even when it is empty or equal to the stored value.
  if (value) doc[name] = *value;
  return value.has_value();
}

bool SetUpper(Json& doc, const Json& body, const char* name, const std::string& fallback) {
  auto value = SentText(body, name, fallback);
  // Case is forced after trimming: " usd " saves as "USD", and a number sent as the currency saves
  // as "KES".
  if (value) doc[name] = UpperAscii(*value);
  return value.has_value();
}

bool SetLower(Json& doc, const Json& body, const char* name, const std::string& fallback) {
  auto value = SentText(body, name, fallback);
  // Same rule, lower-cased: "LIVE" saves as "live", and a non-text mode saves as "live".
  if (value) doc[name] = LowerAscii(*value);
  return value.has_value();
}

// A new secret replaces the stored one only when not blank; the clear flag, applied after it,
// wins over a secret sent in the same request.
bool SetSecret(Json& doc, const Json& body, const char* name, const char* clear_flag) {
  bool saved = false;
  // A blank or absent secret leaves the stored one untouched; sending "" never clears it, only the
  // clear flag does.
  if (auto value = SentText(body, name); value && !value->empty()) {
    doc[name] = *value;
    saved = true;
  }
  if (JsonBoolOr(body, clear_flag, false)) {
    doc[name] = "";
    saved = true;
  }
  return saved;
}

// Credential keys inside the provider configuration objects. The view shows them masked; a
// save that sends a key back as its mask keeps the stored value.
constexpr const char* kConfigSecretKeys[] = {"apiKey", "apiSecret", "authToken", "accessToken"};

// Takes the object by value, so only the copy is masked; only listed keys that hold text are
// masked, and every other key is shown as stored.
Json MaskConfigSecrets(Json config) {
  for (const char* key : kConfigSecretKeys)
    if (auto value = JsonText(config, key)) config[key] = MaskSecret(*value);
  return config;
}

bool SetObject(Json& doc, const Json& body, const char* name) {
  auto it = body.find(name);
  // An absent member, or one that is not an object, changes nothing and does not count as saved.
  if (it == body.end() || !it->is_object()) return false;
  // The sent object replaces the stored one whole: keys the body leaves out are dropped, not kept.
  Json sent = *it;
  const Json stored = doc.contains(name) ? doc[name] : Json::object();
  for (const char* key : kConfigSecretKeys) {
    std::string kept = JsonTextOr(stored, key, "");
    auto value = JsonText(sent, key);
    // Example: a stored apiKey is shown through IntegrationsView as its mask; a save that sends
    // that mask unchanged writes the stored key back, while any other value replaces it. A blank
    // stored key is never matched, so its mask cannot stand in for it.
    if (value && !Trim(kept).empty() && *value == MaskSecret(kept)) sent[key] = kept;
  }
  doc[name] = sent;
  return true;
}

bool SetBool(Json& doc, const Json& body, const char* name, bool fallback) {
  if (!body.contains(name)) return false;
  // A present member that is not a boolean saves as the fallback and still counts as saved.
  doc[name] = JsonBoolOr(body, name, fallback);
  return true;
}

// The names of the settings a save touched, in the order first touched, for its answer.
class TSavedSettings {
 public:
  void Note(const char* name, bool saved) {
    // Unsaved groups are skipped and a repeated name is kept once, at its first position.
    if (saved && std::find(names_.begin(), names_.end(), name) == names_.end())
      names_.push_back(name);
  }
  // "Saved the Paystack, PayPal and GSM modem settings."
  std::string Message() const {
    // No name noted means every Set helper found its member absent or, for secrets and objects,
    // unusable.
    if (names_.empty()) return "Nothing was saved: the request named no integration setting.";
    std::string list = names_.front();
    for (size_t i = 1; i < names_.size(); ++i)
      list += (i + 1 == names_.size() ? " and " : ", ") + names_[i];
    return "Saved the " + list + " settings.";
  }

 private:
  std::vector<std::string> names_;
};

// Whether any of the members was saved; a braced list applies every one of them, in order.
bool AnySaved(std::initializer_list<bool> saved) {
  // Each element of the braced list has already been evaluated when this runs, so stopping at the
  // first true skips no member's save.
  return std::find(saved.begin(), saved.end(), true) != saved.end();
}

// Applies the body member by member, in the order the stored document has always kept them.
TSavedSettings ApplyIntegrationBody(Json& doc, const Json& body,
                                    const std::string& default_endpoint) {
  TSavedSettings saved;
  saved.Note("Paystack", AnySaved({SetText(doc, body, "paystackPublicKey"),
                                   SetSecret(doc, body, "paystackSecretKey", "clearPaystackSecret"),
                                   SetUpper(doc, body, "paystackCurrency", "KES")}));
  saved.Note("PayPal", AnySaved({SetText(doc, body, "paypalClientId"),
                                 SetSecret(doc, body, "paypalClientSecret", "clearPaypalSecret"),
                                 SetLower(doc, body, "paypalMode", "live")}));
  // Applied outside a Set helper because a blank endpoint resets to the deployment default instead
  // of saving as empty; it still counts as saved.
  auto endpoint = SentText(body, "mspaceEndpoint");
  if (endpoint) doc["mspaceEndpoint"] = endpoint->empty() ? default_endpoint : *endpoint;
  saved.Note(
      "MSpace Bulk SMS",
      AnySaved({endpoint.has_value(), SetSecret(doc, body, "mspaceApiKey", "clearMspaceApiKey"),
                SetText(doc, body, "mspaceUsername"), SetText(doc, body, "mspaceSenderId"),
                SetUpper(doc, body, "mspaceMethod", "POST_JSON")}));
  saved.Note("SMS provider", AnySaved({SetLower(doc, body, "smsProvider", "mspace"),
                                       SetObject(doc, body, "smsProviderConfig")}));
  saved.Note("e-mail provider", AnySaved({SetLower(doc, body, "emailProvider", "resend"),
                                          SetObject(doc, body, "emailProviderConfig")}));
  saved.Note("WhatsApp provider", AnySaved({SetLower(doc, body, "waProvider", "direct_wa"),
                                            SetObject(doc, body, "waProviderConfig")}));
  saved.Note("SMS channel", SetLower(doc, body, "defaultSmsChannel", "mspace"));
  saved.Note("receipt printer", SetText(doc, body, "defaultPrinter"));
  // The IMEI is tested here only for presence; its value is written on the next line.
  const bool modem = AnySaved({SetText(doc, body, "modemPort"), SetText(doc, body, "modemModel"),
                               SetText(doc, body, "simNetwork"), body.contains("modemImei")});
  // Only digits are kept, so "35-209 900" saves as "35209900"; a non-text IMEI saves as empty.
  if (body.contains("modemImei")) doc["modemImei"] = DigitsOnly(JsonTextOr(body, "modemImei", ""));
  saved.Note("GSM modem", modem);
  // The room code is upper-cased; a non-text value saves as empty.
  const bool room = SetUpper(doc, body, "syncRoomCode", "");
  auto passkey = SentText(body, "syncPasskey");
  // Like the other secrets, a blank passkey leaves the stored one in place; there is no clear flag
  // for it.
  const bool new_passkey = passkey && !passkey->empty();
  if (new_passkey) doc["syncPasskey"] = *passkey;
  saved.Note("Team Sync",
             AnySaved({room, new_passkey, SetBool(doc, body, "cloudSyncEnabled", false)}));
  // Notifications fall back to on when the member is present but not a boolean.
  saved.Note("notification", SetBool(doc, body, "notificationsEnabled", true));
  return saved;
}

bool Configured(const Json& stored, const char* name) {
  // Whitespace-only counts as not configured.
  return !Trim(JsonTextOr(stored, name, "")).empty();
}

Json MaskedConfig(const Json& stored, const char* name) {
  auto it = stored.find(name);
  // An absent member, or one that is not an object, is shown as an empty object.
  return it != stored.end() && it->is_object() ? MaskConfigSecrets(*it) : Json::object();
}

}  // namespace

Json IntegrationDefaults(const std::string& default_mspace_endpoint) {
  // The provider names and provider settings objects have no member here; IntegrationsView
  // supplies their fallbacks when reading.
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
  // Checked before the store is touched, so a body with any overlong member saves nothing at all;
  // the provider settings objects are held to the longer note limit.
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
  // A refusal answers at once, before any default is computed or the store is opened.
  if (auto refused = RefuseOverlongIntegrationText(body)) return *refused;
  std::string default_endpoint = DefaultMspaceEndpoint(deployment);
  TSavedSettings saved;
  stores.Update(TStore::Integrations,
                [&](Json& doc) { saved = ApplyIntegrationBody(doc, body, default_endpoint); });
  return SendJsonValue(Json{{"ok", true}, {"message", saved.Message()}});
}

Json IntegrationsView(const Json& stored, const std::string& default_mspace_endpoint) {
  // Each member falls back to its default when absent, so the view has every member even for an
  // empty stored document.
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
  // Falls back to the deployment's default endpoint instead of a fixed text.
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
  // These six are shown as stored, or empty when absent.
  for (const char* name :
       {"defaultPrinter", "modemPort", "modemImei", "modemModel", "simNetwork", "syncRoomCode"})
    view[name] = text(name);
  // The passkey is shown only as a flag, with no mask.
  view["syncPasskeyConfigured"] = Configured(stored, "syncPasskey");
  view["cloudSyncEnabled"] = JsonBoolOr(stored, "cloudSyncEnabled", false);
  // Shown as stored; the save route never writes this member.
  view["lastCloudSyncAt"] = text("lastCloudSyncAt");
  view["notificationsEnabled"] = JsonBoolOr(stored, "notificationsEnabled", true);
  return view;
}

void AddIntegrationRoutes(TRouteTable& table, TJsonStores& stores,
                          const TDeploymentSettings& deployment) {
  // Saving needs Settings access; stores and deployment are captured by reference.
  table.push_back({"POST",
                   "/api/tavora/integrations",
                   {TAccessNeed::Settings},
                   TBodyKind::Json,
                   [&stores, &deployment](const TRouteCall& request) {
                     return SaveIntegrations(stores, deployment, request.body);
                   }});
}

}  // namespace tavora
