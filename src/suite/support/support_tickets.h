// Support tickets: sent to the vendor service at once when it can be reached, and always kept in
// the ticket store ("tavora_tickets.json", newest first) so that an undelivered one is offered
// again by every background cycle until the vendor confirms it.
#pragma once

#include <string>

#include "http/http_types.h"

namespace tavora {

struct TOutboundServices;

inline constexpr const char* kTicketNameMissing =
    "Please enter your name and describe how we can help.";
inline constexpr const char* kTicketContactMissing =
    "Please include your email or WhatsApp phone so we can reply.";

// Reads "name", "email", "phone", "subject" and "message" from body; refuses (status 200) a
// ticket without name or message, or without any way to reply. Otherwise sends it, stores it
// with its delivery state and answers {"ok":true,"synced":...,"ticketRef":"..."}.
TApiReply SubmitSupportTicket(const TOutboundServices& support, const Json& body);

// Offers every stored ticket not yet delivered to the vendor again; marks those the vendor
// confirmed ("ok" true) on a freshly loaded store, so a ticket added meanwhile is kept.
void SyncPendingTickets(const TOutboundServices& support);

}  // namespace tavora
