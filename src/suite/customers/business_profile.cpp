/*
 * Applies, checks and shows the business profile. Reserved keeps the session-token member and the
 * checklist member out of what a body may set, and out of the length check.
 */
#include "suite/customers/business_profile.h"

#include "common/text.h"
#include "suite/customers/setup_checklist.h"

namespace tavora {
namespace {

const char* const kSessionTokenMember = "_tvrToken";

// Members a profile body may not set.
bool Reserved(const std::string& name) {
  return name == kSessionTokenMember || name == kSetupChecklistMember;
}

}  // namespace

void ApplyProfileBody(Json& profile, const Json& body) {
  for (const auto& [name, value] : body.items()) {
    if (Reserved(name)) continue;
    // A non-text value, such as 42 or null, overwrites the member with "".
    profile[name] = value.is_string() ? Trim(value.get<std::string>()) : std::string();
  }
}

std::optional<std::string> OverlongProfileText(const Json& body) {
  for (const auto& [name, value] : body.items()) {
    if (Reserved(name) || !value.is_string()) continue;
    const std::string text = Trim(value.get<std::string>());
    // The trimmed text is checked, which is the same form that ApplyProfileBody stores.
    if (auto refusal = OverlongText({{"Business detail", text, kMaxNoteText}})) return refusal;
  }
  return std::nullopt;
}

Json ProfileView(Json stored) {
  // A stored value that is not an object is returned unchanged.
  if (stored.is_object()) stored.erase(kSetupChecklistMember);
  return stored;
}

}  // namespace tavora
