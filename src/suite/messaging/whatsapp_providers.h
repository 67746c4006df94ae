// The WhatsApp channel of the messaging route: "direct_wa" (the screen opens the chat itself),
// the Meta Cloud API, Twilio with WhatsApp addresses, or an UltraMsg instance, configured in the
// integration settings' "waProviderConfig".
#pragma once

#include <string>

#include "common/json_read.h"
#include "http/http_types.h"

namespace tavora {

struct TOutboundServices;

// Sends through the request's provider (default: the saved "waProvider", then "direct_wa").
// Call without any store lock held.
TApiReply SendWhatsAppViaProvider(const TOutboundServices& messaging, const Json& request,
                                  const Json& settings, const std::string& recipient,
                                  const std::string& message);

}  // namespace tavora
