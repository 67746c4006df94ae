/*
 * Sets the active flag of one stylist, service or product row by id; kKinds supplies the table and
 * the not-found text for each accepted kind.
 */
#include "store/retire.h"

#include "store/salon_db.h"

namespace tavora {
namespace {

struct TRetireKind {
  const char* kind;
  const char* table;
  const char* not_found;
};

constexpr TRetireKind kKinds[] = {
    {"stylist", "stylists", "Selected stylist or barber was not found."},
    {"service", "services", "Selected salon service was not found."},
    {"product", "products", "Selected retail product was not found."},
};

}  // namespace

TStoreResult<bool> SetRetired(TSalonSpaDB& store, const std::string& kind, int id, bool retired) {
  using Result = TStoreResult<bool>;
  for (const TRetireKind& k : kKinds) {
    if (kind != k.kind) continue;
    TWriteTransaction tx(store);
    // The table name comes only from kKinds, never from the caller's text, because kind must equal
    // one of its entries.
    SQLite::Statement update(store.Connection(),
                             std::string("UPDATE ") + k.table + " SET active = :a WHERE id = :id;");
    update.bind(":a", retired ? 0 : 1);
    update.bind(":id", id);
    // exec returns the number of rows matched. Zero means no such id, and the refusal returns
    // before Commit. Setting a value the row already has still matches, so it counts as Done.
    if (update.exec() == 0) return Result::Refused(k.not_found);
    tx.Commit();
    return Result::Done(true);
  }
  return Result::Refused("Choose stylist, service or product.");
}

}  // namespace tavora
