#include "suite/customers/business_profile.h"

#include "common/text.h"

namespace tavora {
namespace {

const char* const kSessionTokenMember = "_tvrToken";

}  // namespace

void ApplyProfileBody(Json& profile, const Json& body) {
  for (const auto& [name, value] : body.items()) {
    if (name == kSessionTokenMember) continue;
    profile[name] = value.is_string() ? Trim(value.get<std::string>()) : std::string();
  }
}

std::optional<std::string> OverlongProfileText(const Json& body) {
  for (const auto& [name, value] : body.items()) {
    if (name == kSessionTokenMember || !value.is_string()) continue;
    const std::string text = Trim(value.get<std::string>());
    if (auto refusal = OverlongText({{"Business detail", text, kMaxNoteText}})) return refusal;
  }
  return std::nullopt;
}

}  // namespace tavora
