/*
 * Turns a customers-route JSON body into a customer record and its consent flags, checks the
 * body's texts against length limits, and picks a free customer id. Every text member passes
 * through TextMember, so the stored record and the length check see the same trimmed values.
 */
#include "api/customer_record.h"

#include "common/compact_time.h"
#include "common/text.h"

namespace tavora {
namespace {

// A missing or non-text member falls back to "" through JsonTextOr's default, and the result is
// trimmed before any use.
std::string TextMember(const Json& body, const char* name) {
  return Trim(JsonTextOr(body, name, ""));
}

}  // namespace

TCustomerRecord CustomerRecordOf(const Json& body, const std::string& id,
                                 const std::string& updated_at) {
  TCustomerRecord record;
  record.id = id;
  record.name = TextMember(body, "name");
  record.phone = TextMember(body, "phone");
  record.email = TextMember(body, "email");
  // Trimmed first, then upper-cased, so the stored value carries neither surrounding spaces nor
  // lower-case letters.
  record.kra_pin = UpperAscii(TextMember(body, "kraPin"));
  record.address = TextMember(body, "address");
  record.nfc_tag = UpperAscii(TextMember(body, "nfcTag"));
  record.notes = TextMember(body, "notes");
  record.updated_at = updated_at;
  return record;
}

TConsentSent ConsentSentOf(const Json& body) {
  return {JsonBool(body, "consentReminders"), JsonBool(body, "consentMarketing")};
}

std::string NewCustomerId(TSalonSpaDB& store, TClockTime now) {
  std::string id = "CUST-" + CompactLocalTime(now, true);
  // Each clash moves the time on by one millisecond and rebuilds the id; the loop ends at the
  // first time-stamp no saved customer holds, so a burst of saves gets consecutive ids.
  while (FindCustomer(store, id)) {
    now += std::chrono::milliseconds(1);
    id = "CUST-" + CompactLocalTime(now, true);
  }
  return id;
}

std::optional<std::string> OverlongCustomerText(const Json& body) {
  const std::string id = TextMember(body, "id"), name = TextMember(body, "name"),
                    phone = TextMember(body, "phone"), email = TextMember(body, "email"),
                    pin = TextMember(body, "kraPin"), tag = TextMember(body, "nfcTag"),
                    address = TextMember(body, "address"), notes = TextMember(body, "notes");
  // Lengths are measured after trimming, so surrounding spaces never count. Address and notes take
  // the note limit, and the six other texts take the short one. The id checked here is the body's
  // own "id" member, not one made by NewCustomerId.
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
