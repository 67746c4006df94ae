/*
 * Registers the three booking write routes, to create, change status and move, each through
 * JsonPostRoute with its own 400 text. Each handler copies body members into a store input with
 * defaults, refuses any text over its limit before the store is touched, then calls the store
 * function. It answers with the store's error as a 400 refusal or with a compact JSON object of
 * the new values.
 */
#include "api/routes_bookings.h"

#include "api/route_helpers.h"
#include "common/json_read.h"
#include "common/text.h"
#include "store/booking_move.h"
#include "store/bookings.h"

namespace tavora {
namespace {

TApiReply CreateBookingRoute(TSalonRouteContext& context, const Json& body) {
  TBookingInput in;
  in.client_name = TextMemberOr(body, {"clientName"}, "");
  in.client_phone = TextMemberOr(body, {"clientPhone", "phone"}, "");
  // Only the customer id is trimmed; the other texts go to the store as sent.
  in.customer_id = Trim(TextMemberOr(body, {"customerId"}, ""));
  in.stylist_id = IntMemberOr(body, {"stylistId"}, 0);
  in.service_id = IntMemberOr(body, {"serviceId"}, 0);
  in.date = TextMemberOr(body, {"bookingDate"}, "");
  in.time = TextMemberOr(body, {"bookingTime"}, "");
  in.chair = TextMemberOr(body, {"chairStation", "chairNo"}, "");
  in.notes = TextMemberOr(body, {"notes"}, "");
  // Every limit is checked before CreateBooking, so one overlong field refuses the whole request
  // and nothing is written.
  if (auto overlong = OverlongText({{"Client name", in.client_name, kMaxShortText},
                                    {"Customer id", in.customer_id, kMaxShortText},
                                    {"Client phone", in.client_phone, kMaxShortText},
                                    {"Booking date", in.date, kMaxShortText},
                                    {"Booking time", in.time, kMaxShortText},
                                    {"Chair", in.chair, kMaxShortText},
                                    {"Note", in.notes, kMaxNoteText}}))
    return RefusalReply(*overlong);
  const auto created = CreateBooking(context.store, in);
  if (!created.ok) return RefusalReply(created.error);
  Json answer;
  answer["ok"] = true;
  answer["bookingId"] = created.record.id;
  answer["bookingNo"] = created.record.booking_no;
  answer["status"] = created.record.status;
  return SendJson(CompactJson(answer));
}

TApiReply SetBookingStatusRoute(TSalonRouteContext& context, const Json& body) {
  // With neither member the id is 0, and SetBookingStatus alone decides how to answer it.
  const int id = IntMemberOr(body, {"bookingId", "id"}, 0);
  const auto changed =
      SetBookingStatus(context.store, id, TextMemberOr(body, {"status"}, "COMPLETED"));
  if (!changed.ok) return RefusalReply(changed.error);
  return SendJsonValue(Json{{"ok", true}, {"status", changed.record}});
}

TApiReply MoveBookingRoute(TSalonRouteContext& context, const Json& body) {
  TBookingMove move;
  move.booking_no = TextMemberOr(body, {"bookingNo"}, "");
  move.date = TextMemberOr(body, {"date"}, "");
  move.time = TextMemberOr(body, {"time"}, "");
  // The move reads its stylist from "stylist", not "stylistId" as the create route does, and uses
  // 0 when it is absent.
  move.stylist_id = IntMemberOr(body, {"stylist"}, 0);
  if (auto overlong = OverlongText({{"Booking number", move.booking_no, kMaxShortText},
                                    {"Booking date", move.date, kMaxShortText},
                                    {"Booking time", move.time, kMaxShortText}}))
    return RefusalReply(*overlong);
  const auto moved = MoveBooking(context.store, move);
  if (!moved.ok) return RefusalReply(moved.error);
  // The clashes value comes from the store's move result and is sent alongside ok=true, so a move
  // that succeeds can still report clashes.
  return SendJsonValue(Json{{"ok", true},
                            {"bookingNo", moved.record.booking_no},
                            {"clashes", moved.record.clashes}});
}

}  // namespace

// Creating a booking needs Create access, while the status change and the move need Edit.
void AddBookingRoutes(TRouteTable& table, TSalonStage& stage) {
  table.push_back(JsonPostRoute(stage, "/api/booking", TAccessNeed::Create,
                                "Invalid appointment details.", CreateBookingRoute));
  table.push_back(JsonPostRoute(stage, "/api/booking-status", TAccessNeed::Edit,
                                "Invalid booking status update.", SetBookingStatusRoute));
  table.push_back(JsonPostRoute(stage, "/api/booking-move", TAccessNeed::Edit,
                                "Invalid appointment move.", MoveBookingRoute));
}

}  // namespace tavora
