// A request that the vendor add support for another SMS, e-mail or WhatsApp provider: turned
// into a support ticket and submitted like one.
#pragma once

#include "http/http_types.h"

namespace tavora {

struct TOutboundServices;

inline constexpr const char* kProviderNameMissing =
    "Enter the provider name you would like us to add.";

// 422 without "providerName"; otherwise the answer of SubmitSupportTicket.
TApiReply SubmitProviderRequest(const TOutboundServices& support, const Json& body);

}  // namespace tavora
