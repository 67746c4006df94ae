// The merchant settings the payment routes read from the integration settings. Each read takes
// no lock (a save replaces the whole file); the provider calls come after.
#pragma once

#include <string>

namespace tavora {

class TJsonStores;

struct TPaystackSettings {
  std::string secret_key;  // trimmed
  std::string currency;    // trimmed, upper-cased; "KES" when absent or empty
};

struct TPaypalSettings {
  std::string client_id;      // trimmed
  std::string client_secret;  // trimmed
  std::string mode;           // trimmed; "live" when absent
};

TPaystackSettings ReadPaystackSettings(const TJsonStores& stores);
TPaypalSettings ReadPaypalSettings(const TJsonStores& stores);

}  // namespace tavora
