/*
 * Serves the walk-in queue. A POST reads a new walk-in's name, phone, customer id, stylist and
 * services from the JSON body and asks the store to join the queue. A GET lists the queue with
 * each client's expected wait. A second POST asks the store to seat the next walk-in for a
 * stylist. The GET row goes through the stage's Read, so it runs on the store's read connection.
 */
#include "api/routes_queue.h"

#include "api/route_helpers.h"
#include "common/json_read.h"
#include "common/text.h"
#include "store/walk_ins.h"

namespace tavora {
namespace {

// The most services one walk-in may ask for; more is no real visit.
constexpr size_t kMaxWalkInServices = 50;

// Collects at most kMaxWalkInServices ids. A missing or non-array "services" gives an empty list,
// and non-object entries are skipped. An object without a usable "serviceId" adds 0 rather than
// being dropped. Once 50 ids are held the rest are ignored, so 60 entries give 50 ids.
std::vector<int> ServiceIds(const Json& body) {
  std::vector<int> ids;
  auto services = body.find("services");
  if (services == body.end() || !services->is_array()) return ids;
  for (const Json& line : *services) {
    if (ids.size() == kMaxWalkInServices) break;
    if (line.is_object()) ids.push_back(IntMemberOr(line, {"serviceId"}, 0));
  }
  return ids;
}

// The queue number, names and joined time come from the stored walk-in; the wait comes from the
// queued client around it.
Json QueuedJson(const TQueuedClient& queued) {
  const TWalkInRecord& w = queued.walk_in;
  return Json{{"queueNo", w.queue_no},
              {"name", w.client_name},
              {"stylist", w.stylist_name},
              {"services", w.service_names},
              {"expectedWaitMins", queued.expected_wait_mins},
              {"joinedAt", w.joined_at}};
}

TApiReply WalkInRoute(TSalonRouteContext& context, const Json& body) {
  TWalkInInput in;
  in.name = TextMemberOr(body, {"name"}, "");
  in.phone = TextMemberOr(body, {"phone"}, "");
  in.customer_id = TextMemberOr(body, {"customerId"}, "");
  in.stylist_id = IntMemberOr(body, {"stylist"}, 0);
  in.service_ids = ServiceIds(body);
  // Over-long text is refused before JoinQueue is called, so nothing is written for a refused
  // walk-in.
  if (auto overlong = OverlongText({{"Client name", in.name, kMaxShortText},
                                    {"Client phone", in.phone, kMaxShortText},
                                    {"Customer id", in.customer_id, kMaxShortText}}))
    return RefusalReply(*overlong);
  const auto joined = JoinQueue(context.store, in);
  if (!joined.ok) return RefusalReply(joined.error);
  return SendJsonValue(Json{{"ok", true},
                            {"queueNo", joined.record.walk_in.queue_no},
                            {"expectedWaitMins", joined.record.expected_wait_mins}});
}

TApiReply QueueRoute(TSalonRouteContext& context, const TRouteCall&) {
  Json queue = Json::array();
  for (const TQueuedClient& queued : LoadQueue(context.store)) queue.push_back(QueuedJson(queued));
  return SendJsonValue(Json{{"ok", true}, {"queue", std::move(queue)}});
}

TApiReply QueueNextRoute(TSalonRouteContext& context, const Json& body) {
  // A missing or non-numeric "stylist" is passed on as 0 for the store to judge. On success the
  // answer pairs the seated walk-in's queue number with the booking number recorded for it.
  const auto seated = SeatNextWalkIn(context.store, IntMemberOr(body, {"stylist"}, 0));
  if (!seated.ok) return RefusalReply(seated.error);
  return SendJsonValue(Json{{"ok", true},
                            {"queueNo", seated.record.queue_no},
                            {"bookingNo", seated.record.booking_no}});
}

}  // namespace

// Listing needs Read access, adding a walk-in needs Create, and seating the next one needs Edit.
// Each POST row carries its own refusal text for an unreadable body.
void AddQueueRoutes(TRouteTable& table, TSalonStage& stage) {
  table.push_back(JsonPostRoute(stage, "/api/walk-in", TAccessNeed::Create,
                                "Invalid walk-in details.", WalkInRoute));
  table.push_back(stage.Read("/api/queue", {TAccessNeed::Read}, QueueRoute));
  table.push_back(JsonPostRoute(stage, "/api/queue-next", TAccessNeed::Edit,
                                "Invalid queue request.", QueueNextRoute));
}

}  // namespace tavora
