/*
 * Submits support tickets to the vendor service and keeps every accepted ticket in the ticket
 * store, newest first, with a delivery flag. A submission is checked, sent once, and stored
 * whatever the outcome. SyncPendingTickets later resends undelivered entries without holding the
 * store, then reopens the store under a hold to flag the confirmed ones. Tickets may be inserted
 * at the front in the meantime, so delivered ones are found again by their position from the
 * oldest end plus their reference and creation time.
 */
#include "suite/support/support_tickets.h"

#include <vector>

#include "common/clock.h"
#include "common/text.h"
#include "http/refusal.h"
#include "suite/deployment.h"
#include "suite/json_stores.h"
#include "suite/outbound_client.h"
#include "suite/outbound_services.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"
#include "suite/support/vendor_identity.h"

namespace tavora {
namespace {

std::string TicketUrl(const TDeploymentSettings& deployment) {
  return VendorApiBase(deployment) + "/api/suite/support-ticket";
}

// "TCK-LOCAL-hhnnss" from the local time of submission.
std::string LocalTicketRef(const std::string& timestamp) {
  // Reads hours at offsets 11-12, minutes at 14-15 and seconds at 17-18 of the timestamp, as in a
  // "YYYY-MM-DD hh:mm:ss" layout.
  return "TCK-LOCAL-" + timestamp.substr(11, 2) + timestamp.substr(14, 2) + timestamp.substr(17, 2);
}

struct TDelivery {
  bool delivered = false;
  std::string vendor_ref;  // the vendor's "ticket_ref" when it gave one
};

// Delivered only when the vendor says so: an error page, a refusal or silence means the
// ticket waits for the next cycle.
TDelivery SendTicket(const TOutboundServices& support, const Json& ticket) {
  THttpResult result =
      support.outbound.HttpJson("POST", TicketUrl(support.deployment), ticket.dump());
  if (!result.ok) return {};
  Json answer = ParseJsonOrDiscarded(result.body);
  // A reply that is not a JSON object, or lacks "ok": true, counts as undelivered even when the
  // transport succeeded.
  if (!answer.is_object() || !JsonBoolOr(answer, "ok", false)) return {};
  // A blank ticket_ref becomes empty, which makes the submitter fall back to a local reference.
  return {true, Trim(JsonTextOr(answer, "ticket_ref", ""))};
}

Json TicketPayload(const TShopIdentity& shop, const Json& body) {
  Json payload = VendorIdentity(shop);
  // Only these five members are taken from the body, each trimmed, next to the identity members;
  // anything else in the body is dropped.
  for (const char* member : {"name", "email", "phone", "subject", "message"})
    payload[member] = Trim(JsonTextOr(body, member, ""));
  // A blank subject becomes "<shop name> In-App Support Request".
  if (payload["subject"].get<std::string>().empty())
    payload["subject"] = shop.name + " In-App Support Request";
  return payload;
}

bool IsBlank(const Json& payload, const char* member) {
  // Used only on members TicketPayload has set to text, so get<std::string> always meets a string
  // here.
  return payload[member].get<std::string>().empty();
}

// A delivered ticket as found again later: its place counted from the oldest end (new tickets
// go in at the front) and the two members that never change.
struct TTicketMark {
  size_t from_end;
  Json ticket_ref;
  Json created_at;
};

bool SameTicket(const Json& stored, const TTicketMark& mark) {
  return stored.is_object() && stored.value("ticketRef", Json()) == mark.ticket_ref &&
         stored.value("createdAt", Json()) == mark.created_at;
}

void MarkDelivered(TJsonStores& stores, const std::vector<TTicketMark>& marks) {
  // The hold keeps other writers out between this load and the save, so the marks land on the
  // current contents.
  TStoreHold held = stores.Hold({TStore::Tickets});
  Json fresh = held.Load(TStore::Tickets);
  if (!fresh.is_array()) return;
  bool marked = false;
  for (const TTicketMark& mark : marks) {
    // from_end counts from the oldest entry, which does not move when tickets go in at the front.
    // E.g. with 5 tickets at scan time, index 1 has from_end 3; after two inserts there are 7
    // tickets, and it sits at index 7-1-3 = 3.
    if (mark.from_end >= fresh.size()) continue;
    Json& stored = fresh[fresh.size() - 1 - mark.from_end];
    // The reference and creation time must still match, so an entry that shifted or was replaced
    // in between is left unmarked.
    if (!SameTicket(stored, mark)) continue;
    stored["synced"] = true;
    marked = true;
  }
  // The store is written only when at least one ticket was marked.
  if (marked) held.Save(TStore::Tickets, fresh);
}

}  // namespace

TApiReply SubmitSupportTicket(const TOutboundServices& support, const Json& body) {
  // Lengths are checked on the raw body members, before trimming.
  if (auto refused = RefuseOverlongMembers(body, {{"name", "Name", kMaxShortText},
                                                  {"email", "Email", kMaxShortText},
                                                  {"phone", "Phone", kMaxShortText},
                                                  {"subject", "Subject", kMaxShortText},
                                                  {"message", "Message", kMaxNoteText}}))
    return *refused;
  Json payload = TicketPayload(support.shop, body);
  // The blank checks run after trimming, so text made only of whitespace counts as missing.
  if (IsBlank(payload, "name") || IsBlank(payload, "message"))
    return RefusalAnswer({TRefusalKind::FormMistake, kTicketNameMissing});
  if (IsBlank(payload, "email") && IsBlank(payload, "phone"))
    return RefusalAnswer({TRefusalKind::FormMistake, kTicketContactMissing});

  std::string now = NowTimestamp();
  // Sent while no store is held; the store is touched only after the call returns.
  TDelivery delivery = SendTicket(support, payload);
  std::string ref = delivery.vendor_ref.empty() ? LocalTicketRef(now) : delivery.vendor_ref;

  Json stored = payload;
  stored["ticketRef"] = ref;
  stored["synced"] = delivery.delivered;
  // Keeps the first 16 characters of the timestamp, i.e. down to the minutes in the layout
  // LocalTicketRef reads.
  stored["createdAt"] = now.substr(0, 16);
  support.stores.Update(TStore::Tickets, [&stored](Json& tickets) {
    if (!tickets.is_array()) tickets = Json::array();
    // Inserting at the front keeps the store newest first and keeps each older ticket's distance
    // from the end fixed.
    tickets.insert(tickets.begin(), std::move(stored));
  });
  return SendJsonValue(Json{{"ok", true}, {"synced", delivery.delivered}, {"ticketRef", ref}});
}

void SyncPendingTickets(const TOutboundServices& support) {
  // Loaded without a hold so the sends run with the store free; MarkDelivered reloads it under a
  // hold.
  const Json tickets = support.stores.Load(TStore::Tickets);
  if (!tickets.is_array()) return;
  std::vector<TTicketMark> delivered;
  for (size_t i = 0; i < tickets.size(); ++i) {
    const Json& ticket = tickets[i];
    if (!ticket.is_object() || JsonBoolOr(ticket, "synced", false)) continue;
    if (!SendTicket(support, ticket).delivered) continue;
    // Records the ticket's distance from the end at scan time plus the two members that never
    // change, so MarkDelivered can find it again.
    delivered.push_back({tickets.size() - 1 - i, ticket.value("ticketRef", Json()),
                         ticket.value("createdAt", Json())});
  }
  if (!delivered.empty()) MarkDelivered(support.stores, delivered);
}

}  // namespace tavora
