/*
 * Builds customer records from request bodies and maintains the stored customer list.
 * CustomerRecord fixes the members, and NewCustomerId picks an id the list does not hold.
 * ListWithCustomer puts the record first, drops stored duplicates and carries over their unknown
 * members. ListWithout removes by id, and OverlongCustomerText checks lengths before any of this
 * runs.
 */
#include "suite/customers/customer_list.h"

#include <set>

#include "common/text.h"
#include "suite/compact_time.h"

namespace tavora {
namespace {

std::string TextMember(const Json& body, const char* name) {
  return Trim(JsonTextOr(body, name, ""));
}

// The record's id, name and phone are always texts, since CustomerRecord sets them. A stored entry
// matches by id, or by a text name equal ignoring ASCII case together with an identical text
// phone. Example: stored "Main Store" with phone "0700" matches a record "main store" with "0700"
// under another id.
bool SameCustomer(const Json& stored, const Json& record) {
  if (JsonTextOr(stored, "id", "") == record["id"].get<std::string>()) return true;
  auto name = JsonText(stored, "name");
  auto phone = JsonText(stored, "phone");
  return name && phone && LowerAscii(*name) == LowerAscii(record["name"].get<std::string>()) &&
         *phone == record["phone"].get<std::string>();
}

}  // namespace

Json CustomerRecord(const Json& body, const std::string& id, const std::string& updated_at) {
  Json record = Json::object();
  record["id"] = id;
  record["name"] = TextMember(body, "name");
  record["phone"] = TextMember(body, "phone");
  record["email"] = TextMember(body, "email");
  record["kraPin"] = UpperAscii(TextMember(body, "kraPin"));
  record["address"] = TextMember(body, "address");
  record["nfcTag"] = UpperAscii(TextMember(body, "nfcTag"));
  record["notes"] = TextMember(body, "notes");
  record["updatedAt"] = updated_at;
  return record;
}

std::string NewCustomerId(TClockTime now, const Json& stored) {
  std::set<std::string> used;
  // Entries without a text id reserve nothing.
  for (const Json& entry : stored)
    if (auto id = JsonText(entry, "id")) used.insert(*id);
  std::string id = "CUST-" + CompactLocalTime(now, true);
  // Each clash adds one millisecond and formats the id again.
  while (used.count(id)) {
    now += std::chrono::milliseconds(1);
    id = "CUST-" + CompactLocalTime(now, true);
  }
  return id;
}

Json ListWithCustomer(const Json& stored, Json& record) {
  Json list = Json::array();
  for (const Json& entry : stored) {
    // Entries that are not objects are dropped from the list.
    if (!entry.is_object()) continue;
    if (!SameCustomer(entry, record)) {
      list.push_back(entry);
      continue;
    }
    // Members a later release stored, and this one does not know, stay with the customer.
    for (const auto& [name, value] : entry.items())
      if (!record.contains(name)) record[name] = value;
  }
  // Inserting at the front keeps the most recently saved customer first.
  list.insert(list.begin(), record);
  return list;
}

Json ListWithout(const Json& stored, const std::string& id) {
  Json list = Json::array();
  for (const Json& entry : stored)
    if (entry.is_object() && JsonTextOr(entry, "id", "") != id) list.push_back(entry);
  return list;
}

std::optional<std::string> OverlongCustomerText(const Json& body) {
  const std::string id = TextMember(body, "id"), name = TextMember(body, "name"),
                    phone = TextMember(body, "phone"), email = TextMember(body, "email"),
                    pin = TextMember(body, "kraPin"), tag = TextMember(body, "nfcTag"),
                    address = TextMember(body, "address"), notes = TextMember(body, "notes");
  // The first over-long text in this order gives the refusal.
  return OverlongText({{"Customer id", id, kMaxShortText},
                       {"Customer name", name, kMaxShortText},
                       {"Phone", phone, kMaxShortText},
                       {"Email", email, kMaxShortText},
                       {"KRA PIN", pin, kMaxShortText},
                       {"NFC tag", tag, kMaxShortText},
                       {"Address", address, kMaxNoteText},
                       {"Notes", notes, kMaxNoteText}});
}

}  // namespace tavora
