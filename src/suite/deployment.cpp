/*
 * Builds the deployment settings from compiled-in defaults and then an optional JSON file in the
 * application folder. Each member of the file overrides its setting only when JsonText yields a
 * value for it. The about block is matched name by name against the defaults, so the file cannot
 * add names and the default order stays. VendorApiBase reads the environment on each call, so it
 * wins over both the defaults and the file. The address helpers trim trailing slashes before
 * joining paths.
 */
#include "suite/deployment.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/json_read.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

// When JsonText yields no value the field keeps its default, so one unusable member never resets
// the others.
void Override(const Json& doc, const char* name, std::string& field) {
  if (auto value = JsonText(doc, name)) field = *value;
}

void ApplyFile(const Json& doc, TDeploymentSettings& s) {
  Override(doc, "vendorApiBase", s.vendorApiBase);
  Override(doc, "mspaceApiBase", s.mspaceApiBase);
  Override(doc, "africasTalkingBase", s.africasTalkingBase);
  Override(doc, "africasTalkingSandboxBase", s.africasTalkingSandboxBase);
  Override(doc, "twilioBase", s.twilioBase);
  Override(doc, "vonageBase", s.vonageBase);
  Override(doc, "clickSendBase", s.clickSendBase);
  Override(doc, "resendBase", s.resendBase);
  Override(doc, "sendGridBase", s.sendGridBase);
  Override(doc, "brevoBase", s.brevoBase);
  Override(doc, "mailgunBase", s.mailgunBase);
  Override(doc, "postmarkBase", s.postmarkBase);
  Override(doc, "graphApiBase", s.graphApiBase);
  Override(doc, "paystackApiBase", s.paystackApiBase);
  Override(doc, "paypalLiveBase", s.paypalLiveBase);
  Override(doc, "paypalSandboxBase", s.paypalSandboxBase);
  Override(doc, "placeholderCustomerEmail", s.placeholderCustomerEmail);
  Override(doc, "providerRequestMailbox", s.providerRequestMailbox);
  Override(doc, "vendorWebsite", s.vendorWebsite);
  Override(doc, "supportContact", s.supportContact);
  Override(doc, "updateSigningPublicKey", s.updateSigningPublicKey);
  // The loop walks the settings' list, not the file's. A name found only in the file adds no
  // entry, and the member order stays that of DefaultAbout.
  if (auto it = doc.find("about"); it != doc.end() && it->is_object())
    for (auto& [name, value] : s.about) Override(*it, name.c_str(), value);
}

}  // namespace

// The order here is the order the info payload shows, because about is a vector of pairs and not a
// map.
std::vector<std::pair<std::string, std::string>> TDeploymentSettings::DefaultAbout() {
  return {{"company", "Tavora Software"},
          {"headquarters", "Nairobi, Kenya"},
          {"website", "https://tavora.example"},
          {"aboutUrl", "https://tavora.example/about"},
          {"email", "hello@tavora.example"},
          {"supportEmail", "support@tavora.example"},
          {"enterpriseEmail", "enterprise@tavora.example"},
          {"phone", "+254 700 000 000"},
          {"whatsapp", "+254 700 000 000"},
          {"whatsappUrl", "https://wa.me/254700000000"}};
}

// A placeholder RSA-2048 key whose private half was discarded: no update verifies against it
// until the deployment supplies the vendor's real key.
std::string TDeploymentSettings::DefaultUpdateSigningKey() {
  return "-----BEGIN PUBLIC KEY-----\n"
         "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAz4+fZESqk2Czk+K5qf2v\n"
         "+ffFAT7VIAeXpIksX/awv9/v+CEzbdNBfOpa6cE+LR6avaIbVvY+XV53wD4W0HDG\n"
         "gDZK3eEh9Q7aGVOeVEvhZXxuLRQQLjtE2N/gE/RQC8/6jSK4E3is6cinFX9wxbzX\n"
         "qJ3hVrLuTQXl2+ebOKQfGX0fUfz5gGIsqmQOkn5D7L+zdEYHqJO7ukrD+UBDoGy6\n"
         "WVXmUtAFFoQK7qiNZ2QKAQBPhf98XMncIondhtVtEVqtiuO/vuWQ6Ls5mvsLwohM\n"
         "9tCHAqeUTLYVTqrr0PGhAQaGzn+5VUq4mXlc6BYrrJ/6D2EEqz/cbo0Wnx+d4tPg\n"
         "gwIDAQAB\n"
         "-----END PUBLIC KEY-----\n";
}

TDeploymentSettings LoadDeploymentSettings(const std::string& base_dir) {
  TDeploymentSettings settings;
  // base_dir is joined with no separator, so it must already end with one.
  std::ifstream file(base_dir + "deployment.json", std::ios::binary);
  // A missing or unopenable file leaves every default in place.
  if (!file) return settings;
  std::stringstream text;
  text << file.rdbuf();
  // Text that fails to parse yields a value that is not an object, so the check below keeps every
  // default rather than applying part of a broken file.
  Json doc = ParseJsonOrDiscarded(text.str());
  if (doc.is_object()) ApplyFile(doc, settings);
  return settings;
}

std::string VendorApiBase(const TDeploymentSettings& settings) {
  const char* env = std::getenv("TAVORA_API_BASE");
  // An unset variable becomes an empty string and falls back to the configured base. A set value
  // ending in "/" loses that slash.
  std::string from_env = TrimTrailingSlash(env ? env : "");
  return from_env.empty() ? TrimTrailingSlash(settings.vendorApiBase) : from_env;
}

std::string DefaultMspaceEndpoint(const TDeploymentSettings& settings) {
  // Trimming first prevents a double slash: a base that ends in "/" still gets exactly one slash
  // before "smsapi".
  return TrimTrailingSlash(settings.mspaceApiBase) + "/smsapi/v2/sendtext";
}

}  // namespace tavora
