// The e-mail channel of the messaging route: one plain-text e-mail through Resend, SendGrid,
// Brevo, Mailgun or Postmark, configured in the integration settings' "emailProviderConfig".
#pragma once

#include <string>

#include "common/json_read.h"
#include "http/http_types.h"

namespace tavora {

struct TOutboundServices;

struct TEmailMessage {
  std::string recipient;
  std::string subject;
  std::string text;
};

// Sends through the request's provider (default: the saved "emailProvider", then "resend").
// Call without any store lock held.
TApiReply SendEmailViaProvider(const TOutboundServices& messaging, const Json& request,
                               const Json& settings, const TEmailMessage& email);

}  // namespace tavora
