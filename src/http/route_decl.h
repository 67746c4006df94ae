// What every route row declares beside its method, path and handler: the access it needs and
// how large a body it accepts. The request gate decides from the need, never from the path.
#pragma once

#include <cstddef>
#include <string>

#include "http/body_sink.h"

namespace tavora {

enum class TAccessNeed {
  Undeclared,   // a row that forgot to declare; the route-table test refuses it
  Open,         // no session needed: the sign-in screen, identity and sign-in routes
  Read,         // a signed-in session
  ReadPrivate,  // a signed-in session even where plain reads were once open (backups)
  Create,       // canCreate or canEdit
  Edit,         // canCreate or canEdit
  Delete,       // canDelete
  Export,       // canExport or canManageSettings
  Settings,     // canManageSettings
  Users,        // canManageUsers
  Refund,       // canRefund
  Discount,     // canDiscount: a price other than the catalogue's, or a bill discount
};

// The need's name as written in the tables ("read-private" ...).
const char* AccessNeedName(TAccessNeed need);

// Request bodies above this answer 413 unless the route declares a larger limit.
inline constexpr size_t kDefaultMaxBodyBytes = 4 * 1024 * 1024;

// A body larger than this is read only once the request's session (its token in the query or
// the "X-Tavora-Token" header) has passed the access gate: an anonymous caller cannot make the
// server take in a large body just to be refused.
inline constexpr size_t kBodyBytesBeforeGate = 1024 * 1024;

struct TRouteDecl {
  TRouteDecl(TAccessNeed route_need = TAccessNeed::Undeclared, size_t body_bytes = 0)
      : need(route_need), max_body_bytes(body_bytes) {}

  TAccessNeed need = TAccessNeed::Undeclared;
  // Largest request body the route accepts; 0 means kDefaultMaxBodyBytes.
  size_t max_body_bytes = 0;
  // When set, the body goes piece by piece into a sink instead of being held whole (the
  // request's body text stays empty); such a request always passes the gate before its body
  // is read.
  TBodySinkFactory body_sink;
  // A JSON row's own refusal of a body that is empty, is JSON but not an object, or nests too
  // deeply ("Invalid checkout details."); empty: an empty body reads as an empty object and the
  // others get the common answers (see ParseRouteBody).
  std::string body_message;

  size_t BodyLimit() const { return max_body_bytes == 0 ? kDefaultMaxBodyBytes : max_body_bytes; }
};

}  // namespace tavora
