// The SMS channel of the messaging route: MSpace, or one of four other SMS services configured
// in the integration settings' "smsProviderConfig".
#pragma once

#include <string>

#include "common/json_read.h"
#include "http/http_types.h"

namespace tavora {

struct TOutboundServices;

// Sends `message` to `recipient` through the request's provider (default: the saved
// "smsProvider", then "mspace"). `request` also carries the MSpace per-send overrides.
// Call without the message log's lock held.
TApiReply SendSmsViaProvider(const TOutboundServices& messaging, const Json& request,
                             const Json& settings, const std::string& recipient,
                             const std::string& message);

}  // namespace tavora
