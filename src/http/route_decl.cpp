/*
 * Gives each access need the lower-case, hyphenated name used in the route tables.
 */
#include "http/route_decl.h"

namespace tavora {

const char* AccessNeedName(TAccessNeed need) {
  switch (need) {
    case TAccessNeed::Undeclared: return "undeclared";
    case TAccessNeed::Open: return "open";
    case TAccessNeed::Read: return "read";
    case TAccessNeed::ReadPrivate: return "read-private";
    case TAccessNeed::Create: return "create";
    case TAccessNeed::Edit: return "edit";
    case TAccessNeed::Delete: return "delete";
    case TAccessNeed::Export: return "export";
    case TAccessNeed::Settings: return "settings";
    case TAccessNeed::Users: return "users";
    case TAccessNeed::Refund: return "refund";
    case TAccessNeed::Discount: return "discount";
  }
  // A value outside the enumerators reads as "undeclared".
  return "undeclared";
}

}  // namespace tavora
