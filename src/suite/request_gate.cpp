// CheckAccess: the staff-access gate in front of every route, deciding from the need that the
// request's row declares. With staff access on, every need but "open" asks for a session, reads
// included, so receipts, reports and takings are shown only to signed-in staff; what the sign-in
// screen needs is declared open.
#include "suite/request_gate.h"

#include "common/text.h"
#include "http/refusal.h"
#include "suite/access/rbac_config.h"
#include "suite/access/sessions.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

// The only unauthorized refusal: given when staff access is on and the token matches no live
// session.
const TRefusal kSignInRequired{TRefusalKind::Unauthorized,
                               "Please sign in with your staff account to perform this action.",
                               "rbacRequired"};
const TRefusal kRestricted{TRefusalKind::Forbidden,
                           "This action is restricted by your administrator.", "rbacDenied"};
const TRefusal kExportDenied{TRefusalKind::Forbidden,
                             "Your account does not have permission to export or download data.",
                             "rbacDenied"};
const TRefusal kReadOnly{TRefusalKind::Forbidden,
                         "Your account has read-only access and cannot create or modify records.",
                         "rbacDenied"};

const TRefusal kRefundDenied{TRefusalKind::Forbidden, "Your role may not refund sales.",
                             "rbacDenied"};
const TRefusal kDiscountDenied{TRefusalKind::Forbidden,
                               "Your role may not change prices or give discounts.", "rbacDenied"};

// These two helpers name the gate's outcomes: a refusal stops the request, and nullopt lets it
// through.
std::optional<TRefusal> Block(const TRefusal& refusal) {
  return refusal;
}

std::optional<TRefusal> Permit() {
  return std::nullopt;
}

// A signed-in user passes every read-type need; each other need maps to one or two permissions
// checked against the configuration.
std::optional<TRefusal> DecideForUser(const Json& config, const Json* user, TAccessNeed need) {
  auto holds = [&](const char* permission) { return HasPermission(config, user, permission); };
  switch (need) {
    case TAccessNeed::Undeclared:
    case TAccessNeed::Open:
    case TAccessNeed::Read:
    case TAccessNeed::ReadPrivate:
      return Permit();
    case TAccessNeed::Create:
    case TAccessNeed::Edit:
      // Either permission admits both create and edit, so an account holding only canEdit may also
      // create.
      return holds("canCreate") || holds("canEdit") ? Permit() : Block(kReadOnly);
    case TAccessNeed::Delete:
      return holds("canDelete") ? Permit() : Block(kRestricted);
    case TAccessNeed::Export:
      // Accounts that manage settings may also export.
      return holds("canExport") || holds("canManageSettings") ? Permit() : Block(kExportDenied);
    case TAccessNeed::Settings:
      return holds("canManageSettings") ? Permit() : Block(kRestricted);
    case TAccessNeed::Users:
      return holds("canManageUsers") ? Permit() : Block(kRestricted);
    case TAccessNeed::Refund:
      return holds("canRefund") ? Permit() : Block(kRefundDenied);
    case TAccessNeed::Discount:
      return holds("canDiscount") ? Permit() : Block(kDiscountDenied);
  }
  // Reached only for a need value outside the listed cases, which is refused.
  return Block(kRestricted);
}

}  // namespace

std::optional<TRefusal> CheckAccess(const TAccessService& access, TAccessNeed need,
                                    const std::string& method, const std::string& token) {
  // Open needs pass before the configuration is read, so they work with staff access on and no
  // session.
  if (need == TAccessNeed::Open) return Permit();
  // OPTIONS requests pass whatever the need, in any letter case and with surrounding spaces.
  if (UpperAscii(Trim(method)) == "OPTIONS") return Permit();
  // Holding the shared pointer keeps this configuration snapshot alive for as long as config
  // refers to it.
  const std::shared_ptr<const Json> saved = access.Configuration();
  const Json& config = *saved;
  // With staff access off or not set, every request passes.
  if (!JsonBoolOr(config, "enabled", false)) return Permit();
  const Json* user = SessionUser(access, config, token);
  if (!user) return Block(kSignInRequired);
  return DecideForUser(config, user, need);
}

std::string SignedInName(const TAccessService& access, const std::string& token) {
  const std::shared_ptr<const Json> saved = access.Configuration();
  // The same snapshot rule as CheckAccess; a missing session and a blank name both give Staff.
  if (!JsonBoolOr(*saved, "enabled", false)) return "Shop";
  const Json* user = SessionUser(access, *saved, token);
  const std::string name = user ? Trim(JsonTextOr(*user, "name", "")) : "";
  return name.empty() ? "Staff" : name;
}

}  // namespace tavora
