// The merchant settings the payment routes read from the integration settings. Each read holds
// the manager lock only while the store is loaded; the provider calls come after.
#pragma once

#include <string>

namespace tavora {

class TTavoraManager;

struct TPaystackSettings {
  std::string secret_key;  // trimmed
  std::string currency;    // trimmed, upper-cased; "KES" when absent or empty
};

struct TPaypalSettings {
  std::string client_id;      // trimmed
  std::string client_secret;  // trimmed
  std::string mode;           // trimmed; "live" when absent
};

TPaystackSettings ReadPaystackSettings(TTavoraManager& manager);
TPaypalSettings ReadPaypalSettings(TTavoraManager& manager);

}  // namespace tavora
