/*
 * Reads the merchant's Paystack and PayPal settings from the stored integration settings, trimming
 * each text and filling defaults; each call loads the store afresh, so the next read sees a save
 * made since.
 */
#include "suite/payments/payment_settings.h"

#include "common/json_read.h"
#include "common/text.h"
#include "suite/json_stores.h"

namespace tavora {

TPaystackSettings ReadPaystackSettings(const TJsonStores& stores) {
  const Json stored = stores.Load(TStore::Integrations);
  TPaystackSettings settings;
  settings.secret_key = Trim(JsonTextOr(stored, "paystackSecretKey", ""));
  // Trimming before upper-casing makes " kes " read as KES; a blank value falls back to KES on the
  // next line.
  settings.currency = UpperAscii(Trim(JsonTextOr(stored, "paystackCurrency", "")));
  if (settings.currency.empty()) settings.currency = "KES";
  return settings;
}

TPaypalSettings ReadPaypalSettings(const TJsonStores& stores) {
  const Json stored = stores.Load(TStore::Integrations);
  TPaypalSettings settings;
  settings.client_id = Trim(JsonTextOr(stored, "paypalClientId", ""));
  settings.client_secret = Trim(JsonTextOr(stored, "paypalClientSecret", ""));
  settings.mode = Trim(JsonTextOr(stored, "paypalMode", "live"));
  return settings;
}

}  // namespace tavora
