#include "suite/customers/routes.h"

#include "common/clock.h"
#include "common/text.h"
#include "http/refusal.h"
#include "suite/customers/business_profile.h"
#include "suite/customers/customer_list.h"
#include "suite/json_stores.h"
#include "suite/request_gate.h"

namespace tavora {
namespace {

const char* const kCustomersPath = "/api/tavora/customers";

TApiReply CustomersAnswer(const Json& list) {
  return SendJsonValue(Json{{"ok", true}, {"customers", list}});
}

// The body's "action" names a delete (ASCII case ignored).
bool AsksToDelete(const Json& body) {
  return LowerAscii(JsonTextOr(body, "action", "")) == "delete";
}

// A POST that deletes is a delete for the staff-access gate: the route row only asks for the
// right to create or edit, which would let any cashier remove customers.
std::optional<TApiReply> RefuseDeleteWithoutRight(const TAccessService& access,
                                                  const TRouteCall& request) {
  std::optional<TRefusal> refused =
      CheckAccess(access, TAccessNeed::Delete, "DELETE", SessionTokenOf(request));
  if (!refused) return std::nullopt;
  return RefusalAnswer(*refused);
}

TApiReply SaveCustomer(TJsonStores& stores, const Json& body) {
  if (Trim(JsonTextOr(body, "name", "")).empty())
    return RefusalAnswer({TRefusalKind::Unprocessable, "Enter customer name."});
  if (auto overlong = OverlongCustomerText(body))
    return RefusalAnswer({TRefusalKind::Unprocessable, *overlong});
  TStoreHold held = stores.Hold({TStore::Customers});
  Json stored = held.Load(TStore::Customers);
  std::string id = Trim(JsonTextOr(body, "id", ""));
  if (id.empty()) id = NewCustomerId(ClockNow(), stored);
  Json record = CustomerRecord(body, id, NowTimestamp());
  Json list = ListWithCustomer(stored, record);
  held.Save(TStore::Customers, list);
  return SendJsonValue(Json{{"ok", true},
                            {"customer", std::move(record)},
                            {"customers", std::move(list)},
                            {"message", "Customer saved for instant recall!"}});
}

}  // namespace

// Reads take no lock: every save replaces the file in one rename, so a read sees the whole
// file before or after it, and never waits for a save of thousands of customers.
TApiReply ReadBusinessProfile(TJsonStores& stores) {
  return SendJsonValue(Json{{"ok", true}, {"profile", ProfileView(stores.Load(TStore::Business))}});
}

TApiReply SaveBusinessProfile(TJsonStores& stores, const Json& body) {
  if (auto overlong = OverlongProfileText(body))
    return RefusalAnswer({TRefusalKind::Unprocessable, *overlong});
  TStoreHold held = stores.Hold({TStore::Business});
  Json profile = held.Load(TStore::Business);
  ApplyProfileBody(profile, body);
  held.Save(TStore::Business, profile);
  return SendJsonValue(Json{{"ok", true},
                            {"profile", ProfileView(std::move(profile))},
                            {"message", "Business details & Tax PIN saved."}});
}

TApiReply ListCustomers(TJsonStores& stores) {
  return CustomersAnswer(stores.Load(TStore::Customers));
}

TApiReply PostCustomer(TJsonStores& stores, const TAccessService& access,
                       const TRouteCall& request) {
  if (!AsksToDelete(request.body)) return SaveCustomer(stores, request.body);
  if (auto refused = RefuseDeleteWithoutRight(access, request)) return *refused;
  return DeleteCustomer(stores, request);
}

TApiReply DeleteCustomer(TJsonStores& stores, const TRouteCall& request) {
  std::string id = Trim(request.Query("id"));
  if (id.empty()) id = Trim(JsonTextOr(request.body, "id", ""));
  TStoreHold held = stores.Hold({TStore::Customers});
  Json list = ListWithout(held.Load(TStore::Customers), id);
  held.Save(TStore::Customers, list);
  return CustomersAnswer(list);
}

void AddCustomerRoutes(TRouteTable& table, TJsonStores& stores, const TAccessService& access) {
  table.push_back({"GET",
                   "/api/tavora/business-profile",
                   {TAccessNeed::Read},
                   TBodyKind::None,
                   [&stores](const TRouteCall&) { return ReadBusinessProfile(stores); }});
  table.push_back(
      {"POST",
       "/api/tavora/business-profile",
       {TAccessNeed::Settings},
       TBodyKind::Json,
       [&stores](const TRouteCall& request) { return SaveBusinessProfile(stores, request.body); }});
  table.push_back(
      {"GET", kCustomersPath, {TAccessNeed::Read}, TBodyKind::None, [&stores](const TRouteCall&) {
         return ListCustomers(stores);
       }});
  table.push_back({"POST",
                   kCustomersPath,
                   {TAccessNeed::Create},
                   TBodyKind::Json,
                   [&stores, &access](const TRouteCall& request) {
                     return PostCustomer(stores, access, request);
                   }});
  // The body of a DELETE is never read: its id comes from the query.
  table.push_back(
      {"DELETE",
       kCustomersPath,
       {TAccessNeed::Delete},
       TBodyKind::None,
       [&stores](const TRouteCall& request) { return DeleteCustomer(stores, request); }});
}

}  // namespace tavora
