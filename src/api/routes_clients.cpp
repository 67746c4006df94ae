/*
 * Serves the saved-customer routes together with the client card, search, notes and retire
 * request. The customers path carries three rows. A read lists the customers. A POST saves, or
 * checks the Delete gate again and deletes when its action is delete. A DELETE takes its id from
 * the query. Notes and the card look the customer up first and answer 404 when none matches.
 */
#include "api/routes_clients.h"

#include "api/customer_record.h"
#include "api/route_helpers.h"
#include "api/routes_documents.h"
#include "common/text.h"
#include "store/client_card.h"
#include "store/customers.h"
#include "store/retire.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

const char* const kCustomersPath = "/api/tavora/customers";

TApiReply CustomersAnswer(TSalonSpaDB& store) {
  return SendJsonValue(Json{{"ok", true}, {"customers", CustomerListJson(store)}});
}

TApiReply CustomerNotFound() {
  return RefusalAnswer({TRefusalKind::NotFound, "Customer not found."});
}

// The body's "action" names a delete (ASCII case ignored).
bool AsksToDelete(const Json& body) {
  // The action is lowered but not trimmed, so "Delete" and "DELETE" count while " delete " does
  // not.
  return LowerAscii(JsonTextOr(body, "action", "")) == "delete";
}

TApiReply SaveCustomerRoute(TSalonSpaDB& store, const Json& body) {
  // The name is trimmed only for this check; a blank name is refused with 422 before any length
  // check runs or any id is made.
  if (Trim(JsonTextOr(body, "name", "")).empty())
    return RefusalAnswer({TRefusalKind::Unprocessable, "Enter customer name."});
  if (auto overlong = OverlongCustomerText(body))
    return RefusalAnswer({TRefusalKind::Unprocessable, *overlong});
  std::string id = Trim(JsonTextOr(body, "id", ""));
  // A blank id means a new customer, so an id is made from the clock; otherwise the sent id,
  // trimmed, is used.
  if (id.empty()) id = NewCustomerId(store, ClockNow());
  TCustomerRecord record = CustomerRecordOf(body, id, NowTimestamp());
  SaveCustomer(store, record, ConsentSentOf(body));
  return SendJsonValue(Json{{"ok", true},
                            {"customer", CustomerJson(record)},
                            {"customers", CustomerListJson(store)},
                            {"message", "Customer saved for instant recall!"}});
}

// The id of a delete: the query's "id", else the body's (both trimmed).
TApiReply DeleteCustomerRoute(TSalonRouteContext& context, const TRouteCall& call) {
  // An id in the query wins even when the body also has one; if both are empty, DeleteCustomer is
  // still called with an empty id.
  std::string id = Trim(QueryValue(call.raw.query, "id"));
  if (id.empty()) id = Trim(JsonTextOr(call.body, "id", ""));
  DeleteCustomer(context.store, id);
  return CustomersAnswer(context.store);
}

// A POST that deletes is a delete for the staff-access gate: the row only asks for the right to
// create or edit, which would let any cashier remove customers.
TApiReply PostCustomerRoute(const TCaller& caller, TSalonRouteContext& context,
                            const TRouteCall& call) {
  if (!AsksToDelete(call.body)) return SaveCustomerRoute(context.store, call.body);
  // The gate is asked as a DELETE, so a POST that deletes needs the same right as the DELETE row.
  if (auto refused = caller.Refusal(TAccessNeed::Delete, "DELETE", call))
    return RefusalAnswer(*refused);
  return DeleteCustomerRoute(context, call);
}

TApiReply ClientCardRoute(TSalonRouteContext& context, const TRouteCall& call) {
  std::optional<TCustomerRecord> customer =
      FindCustomer(context.store, Trim(QueryValue(call.raw.query, "id")));
  if (!customer) return CustomerNotFound();
  Json card = Json{{"ok", true}, {"customer", CustomerJson(*customer)}};
  // The card figures are merged into the same object, so any key they share with ok or customer
  // replaces it.
  card.update(ClientCardFigures(context.store, customer->id, TodayDate()));
  return SendJsonValue(card);
}

TApiReply ClientSearchRoute(TSalonRouteContext& context, const TRouteCall& call) {
  std::string text = Trim(QueryValue(call.raw.query, "q"));
  // Search text over the limit is not refused but cleared, and the search then runs with empty
  // text.
  if (Utf8Length(text) > kMaxShortText) text.clear();
  return SendJsonValue(Json{{"ok", true}, {"clients", SearchClients(context.store, text)}});
}

TApiReply ClientNoteRoute(const TCaller& caller, TSalonRouteContext& context,
                          const TRouteCall& call) {
  const std::string text = Trim(JsonTextOr(call.body, "text", ""));
  // Length counts the UTF-8 characters of the trimmed text, so a note made only of spaces is
  // refused.
  const size_t length = Utf8Length(text);
  if (length < 1 || length > kMaxNoteText)
    return RefusalReply("A note must be 1 to 2,000 characters.");
  std::optional<TCustomerRecord> customer =
      FindCustomer(context.store, Trim(JsonTextOr(call.body, "customerId", "")));
  if (!customer) return CustomerNotFound();
  // The author comes from the caller for this call, never from the body.
  const std::string author = caller.Name(call);
  return SendJsonValue(
      Json{{"ok", true}, {"note", AddClientNote(context.store, customer->id, author, text)}});
}

TApiReply RetireRoute(TSalonRouteContext& context, const Json& body) {
  const std::optional<bool> retired = JsonBool(body, "retired");
  // Without a boolean from JsonBool, the request is refused before the store is asked.
  if (!retired) return RefusalReply("Say whether to retire (true) or bring back (false).");
  // kind is trimmed and lowered before SetRetired, and the reply echoes that lowered kind.
  const std::string kind = LowerAscii(Trim(JsonTextOr(body, "kind", "")));
  const int id = IntMemberOr(body, {"id"}, 0);
  const TStoreResult<bool> changed = SetRetired(context.store, kind, id, *retired);
  if (!changed.ok) return RefusalReply(changed.error);
  return SendJsonValue(Json{{"ok", true}, {"kind", kind}, {"id", id}, {"retired", *retired}});
}

}  // namespace

void AddClientRoutes(TRouteTable& table, TSalonStage& stage, const TCaller& caller) {
  table.push_back(stage.Read(kCustomersPath, {TAccessNeed::Read},
                             [](TSalonRouteContext& context, const TRouteCall&) {
                               return CustomersAnswer(context.store);
                             }));
  // This row asks only for Create; PostCustomerRoute adds the Delete check when the action is
  // delete.
  table.push_back(stage.Write(kCustomersPath, {TAccessNeed::Create},
                              [caller](TSalonRouteContext& context, const TRouteCall& call) {
                                return PostCustomerRoute(caller, context, call);
                              }));
  // The body of a DELETE is never read: its id comes from the query.
  table.push_back(stage.Remove(kCustomersPath, {TAccessNeed::Delete}, DeleteCustomerRoute));
  table.push_back(stage.Read("/api/client", {TAccessNeed::Read}, ClientCardRoute));
  table.push_back(stage.Read("/api/client-search", {TAccessNeed::Read}, ClientSearchRoute));
  table.push_back(stage.Write("/api/client-note", {TAccessNeed::Create},
                              [caller](TSalonRouteContext& context, const TRouteCall& call) {
                                return ClientNoteRoute(caller, context, call);
                              }));
  table.push_back(JsonPostRoute(stage, "/api/retire", TAccessNeed::Edit,
                                "Invalid retire request.", RetireRoute));
}

}  // namespace tavora
