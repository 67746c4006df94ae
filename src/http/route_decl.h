// What every route row declares beside its method, path and handler: the access it needs and
// how large a body it accepts. The request gate decides from the need, never from the path.
#pragma once

#include <cstddef>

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
};

// The need's name as written in the tables ("read-private" ...).
const char* AccessNeedName(TAccessNeed need);

// Request bodies above this answer 413 unless the route declares a larger limit.
inline constexpr size_t kDefaultMaxBodyBytes = 4 * 1024 * 1024;

struct TRouteDecl {
  TAccessNeed need = TAccessNeed::Undeclared;
  // Largest request body the route accepts; 0 means kDefaultMaxBodyBytes.
  size_t max_body_bytes = 0;

  size_t BodyLimit() const { return max_body_bytes == 0 ? kDefaultMaxBodyBytes : max_body_bytes; }
};

}  // namespace tavora
