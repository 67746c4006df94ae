/*
 * Serves the two settings writes. One merges the fields a JSON body names into the stored salon
 * settings and saves them after a length check. The other applies a shop-type preset to the stored
 * settings and saves. Both load the stored settings first, so anything the body leaves out keeps
 * its value. Heard wraps each row's handler so that a TSalonEvents listener is called after a 200
 * answer, once the inner handler has returned.
 */
#include "api/routes_settings.h"

#include "api/route_helpers.h"
#include "common/text.h"
#include "store/settings.h"

namespace tavora {
namespace {

const char* const kOk = R"({"ok":true})";

// Copies the member into field when the body carries it as a text; names winner first.
void ReplaceText(const Json& body, std::initializer_list<const char*> names, std::string& field) {
  if (auto value = TextMember(body, names)) field = *value;
}

// The logo travels as a data address and is bounded by the route's body limit alone.
std::optional<std::string> OverlongSettingsText(const TSalonSettings& s) {
  // This check runs after the merge, on the whole record. A stored value that is already too long
  // therefore refuses a body that never touches it.
  return OverlongText({{"Salon name", s.salon_name, kMaxShortText},
                       {"Tagline", s.tagline, kMaxShortText},
                       {"Address", s.address_line, kMaxNoteText},
                       {"Phone and e-mail", s.phone_email, kMaxShortText},
                       {"KRA PIN", s.kra_pin, kMaxShortText},
                       {"M-Pesa details", s.mpesa_info, kMaxNoteText},
                       {"Chair label", s.chair_label, kMaxShortText},
                       {"Staff label", s.staff_label, kMaxShortText},
                       {"Receipt footer", s.receipt_footer, kMaxNoteText},
                       {"Brand colour", s.brand_color, kMaxShortText},
                       {"First signature title", s.sign1_title, kMaxShortText},
                       {"Second signature title", s.sign2_title, kMaxShortText},
                       {"Third signature title", s.sign3_title, kMaxShortText}});
}

// A partial body changes only the fields it names; preset_type is left to "/api/preset".
TApiReply SaveSettingsRoute(TSalonRouteContext& context, const Json& body) {
  // Loading first is what lets a partial body work. The commission percentage changes only when it
  // is sent as a JSON number.
  TSalonSettings s = LoadSettings(context.store);
  ReplaceText(body, {"salonName", "businessName"}, s.salon_name);
  ReplaceText(body, {"tagline"}, s.tagline);
  ReplaceText(body, {"addressLine"}, s.address_line);
  ReplaceText(body, {"phoneEmail"}, s.phone_email);
  ReplaceText(body, {"kraPin"}, s.kra_pin);
  ReplaceText(body, {"mpesaInfo"}, s.mpesa_info);
  if (auto pct = JsonNumber(body, "defaultCommissionPct")) s.default_commission_pct = *pct;
  ReplaceText(body, {"chairLabel"}, s.chair_label);
  ReplaceText(body, {"staffLabel"}, s.staff_label);
  ReplaceText(body, {"receiptFooter"}, s.receipt_footer);
  ReplaceText(body, {"logoDataURI"}, s.logo_data_uri);
  ReplaceText(body, {"brandColor"}, s.brand_color);
  ReplaceText(body, {"sign1Title"}, s.sign1_title);
  ReplaceText(body, {"sign2Title"}, s.sign2_title);
  ReplaceText(body, {"sign3Title"}, s.sign3_title);
  // Nothing is saved if any field is too long.
  if (auto overlong = OverlongSettingsText(s)) return RefusalReply(*overlong);
  const auto saved = SaveSettings(context.store, s);
  return saved.ok ? SendJson(kOk) : RefusalReply(saved.error);
}

TApiReply ApplyPresetRoute(TSalonRouteContext& context, const Json& body) {
  TSalonSettings s = LoadSettings(context.store);
  // A body naming neither "presetType" nor "preset" gets the "beauty_salon" preset. Fields
  // ApplyPreset leaves alone keep their stored values.
  ApplyPreset(TextMemberOr(body, {"presetType", "preset"}, "beauty_salon"), s);
  const auto saved = SaveSettings(context.store, s);
  return saved.ok ? SendJson(kOk) : RefusalReply(saved.error);
}

// The row, telling saved after each write it answers 200; the stage's handler returns once the
// salon lock is let go.
TRoute Heard(TRoute row, std::function<void()> saved) {
  // With no listener, the row is returned as it came, without a wrapper.
  if (!saved) return row;
  // The original handler is moved into the wrapper, which becomes the row's only handler. Any
  // status other than 200, refusals included, calls no listener.
  row.handler = [locked = std::move(row.handler),
                 saved = std::move(saved)](const TRouteCall& call) {
    TApiReply reply = locked(call);
    if (reply.status == 200) saved();
    return reply;
  };
  return row;
}

}  // namespace

// events is taken by value and each callback is moved into its row, so the caller's TSalonEvents
// need not outlive the table.
void AddSettingsRoutes(TRouteTable& table, TSalonStage& stage, TSalonEvents events) {
  table.push_back(Heard(JsonPostRoute(stage, "/api/settings", TAccessNeed::Settings,
                                      "Invalid salon settings details.", SaveSettingsRoute),
                        std::move(events.settings_saved)));
  table.push_back(Heard(JsonPostRoute(stage, "/api/preset", TAccessNeed::Settings,
                                      "Invalid preset selection.", ApplyPresetRoute),
                        std::move(events.preset_applied)));
}

}  // namespace tavora
