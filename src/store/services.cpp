/*
 * Reads and writes rows of the services table. SaveService first validates and normalises the
 * input without touching the store. Then, inside one write transaction, it settles the code and
 * the target id, inserts or updates the row, and returns the id. A missing code gets a freshly
 * drawn unused one. A typed code on a new entry can redirect the save onto the service already
 * holding it.
 */
#include "store/services.h"

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/catalogue_codes.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

// Id of the service carrying the code, or 0.
int ServiceIdByCode(TSalonSpaDB& store, const std::string& code) {
  // With LIMIT 1, if several rows share a code, only one id comes back. A result of 0 means none,
  // which the callers treat like any id below 1.
  SQLite::Statement q(store.Connection(),
                      "SELECT id FROM services WHERE service_code = :cd LIMIT 1;");
  q.bind(":cd", code);
  return q.executeStep() ? q.getColumn("id").getInt() : 0;
}

}  // namespace

std::optional<TServiceRecord> LoadService(TSalonSpaDB& store, int id) {
  // Ids below 1 mean "new" elsewhere, so they are never looked up.
  if (id < 1) return std::nullopt;
  SQLite::Statement q(store.Connection(), SelectSql(kServiceTable, "WHERE id = :id LIMIT 1;"));
  q.bind(":id", id);
  if (!q.executeStep()) return std::nullopt;
  return ReadRecord(q, kServiceTable);
}

TStoreResult<int> SaveService(TSalonSpaDB& store, const TServiceInput& input) {
  using Result = TStoreResult<int>;
  const std::string name = Trim(input.name);
  if (name.empty())
    return Result::Refused(
        "Please enter a service name (for example: Haircut, Braiding, Manicure).");
  // The price must be at least a cent, so 0.005 is refused. A NaN price fails the comparison and
  // is refused too.
  if (!(input.price > 0.009) || !IsStorableNumber(input.price))
    return Result::Refused("Service price must be greater than KES 0.00.");

  std::string category = Trim(input.category);
  if (category.empty()) category = "Hair Styling";
  // Durations under ten minutes are raised to ten, so 0 becomes 10 and 45 stays 45.
  const int minutes = input.duration_mins < 10 ? 10 : input.duration_mins;

  // The transaction is opened before the code lookups, so the uniqueness check and the insert that
  // relies on it happen together.
  TWriteTransaction tx(store);
  int id = input.id;
  std::string code = CleanCode(input.code, true);
  // A cleaned code shorter than two characters is replaced. The callback reports a candidate as
  // taken when some service already carries it.
  if (code.size() < 2) {
    code = DrawUnusedCatalogueCode("SRV-", name, [&](const std::string& candidate) {
      return ServiceIdByCode(store, candidate) != 0;
    });
  } else if (id < 1) {
    id = ServiceIdByCode(store, code);  // a typed code that exists edits that service
  }

  TServiceRecord r;
  r.id = id;
  r.service_code = code;
  r.service_name = name;
  r.category = category;
  r.price_kes = RoundMoney(input.price);
  r.duration_mins = minutes;
  // The id is still below 1 only when the input gave none and no service carried the typed code.
  if (id < 1) {
    r.created_at = NowTimestamp();
    id = static_cast<int>(InsertRecord(store.Connection(), kServiceTable, r));
  } else {
    // created_at is left out of the updated columns, so an edit keeps the original creation time.
    SQLite::Statement update(store.Connection(),
                             UpdateSql(kServiceTable, {"service_code", "service_name", "category",
                                                       "price_kes", "duration_mins"}));
    BindRecord(update, kServiceTable, r);
    update.exec();
  }
  tx.Commit();
  return Result::Done(id);
}

}  // namespace tavora
