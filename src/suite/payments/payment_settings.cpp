#include "suite/payments/payment_settings.h"

#include "common/json_read.h"
#include "common/text.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

Json LoadIntegrations(TTavoraManager& manager) {
  return manager.LoadJsonStore(TStore::Integrations);
}

}  // namespace

TPaystackSettings ReadPaystackSettings(TTavoraManager& manager) {
  const Json stored = LoadIntegrations(manager);
  TPaystackSettings settings;
  settings.secret_key = Trim(JsonTextOr(stored, "paystackSecretKey", ""));
  settings.currency = UpperAscii(Trim(JsonTextOr(stored, "paystackCurrency", "")));
  if (settings.currency.empty()) settings.currency = "KES";
  return settings;
}

TPaypalSettings ReadPaypalSettings(TTavoraManager& manager) {
  const Json stored = LoadIntegrations(manager);
  TPaypalSettings settings;
  settings.client_id = Trim(JsonTextOr(stored, "paypalClientId", ""));
  settings.client_secret = Trim(JsonTextOr(stored, "paypalClientSecret", ""));
  settings.mode = Trim(JsonTextOr(stored, "paypalMode", "live"));
  return settings;
}

}  // namespace tavora
