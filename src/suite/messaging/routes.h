// The two sending routes: POST /api/tavora/messaging/send (SMS, e-mail or WhatsApp through the
// configured providers) and POST /api/tavora/sms/send (bulk SMS through MSpace or the GSM modem).
#pragma once

#include "suite/messaging/modem_sms.h"
#include "suite/suite_routes.h"

namespace tavora {

struct TMessagingServices;

TApiReply MessagingSend(const TMessagingServices& messaging, const Json& body);
TApiReply SmsSend(const TMessagingServices& messaging, const Json& body,
                  const TModemTiming& modem_timing = {});

void AddMessagingRoutes(TRouteTable& table, const TMessagingServices& messaging);

}  // namespace tavora
