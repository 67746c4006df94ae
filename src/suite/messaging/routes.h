// The two sending routes: POST /api/tavora/messaging/send (SMS, e-mail or WhatsApp through the
// configured providers) and POST /api/tavora/sms/send (bulk SMS through MSpace or the GSM modem).
//
// Sending uses the stores for the integration settings and the message log, the outbound client
// for the provider calls, the deployment settings for the providers' addresses and the identity
// whose name is the default sender and subject.
#pragma once

#include "suite/messaging/modem_sms.h"
#include "suite/suite_routes.h"

namespace tavora {

struct TOutboundServices;

TApiReply MessagingSend(const TOutboundServices& messaging, const Json& body);
TApiReply SmsSend(const TOutboundServices& messaging, const Json& body,
                  const TModemTiming& modem_timing = {});

void AddMessagingRoutes(TRouteTable& table, const TOutboundServices& messaging);

}  // namespace tavora
