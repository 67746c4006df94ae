#include "store/services.h"

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/catalogue_codes.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

// Id of the service carrying the code, or 0.
int ServiceIdByCode(TSalonSpaDB& store, const std::string& code) {
  SQLite::Statement q(store.Connection(),
                      "SELECT id FROM services WHERE service_code = :cd LIMIT 1;");
  q.bind(":cd", code);
  return q.executeStep() ? q.getColumn("id").getInt() : 0;
}

}  // namespace

std::optional<TServiceRecord> LoadService(TSalonSpaDB& store, int id) {
  if (id < 1) return std::nullopt;
  SQLite::Statement q(store.Connection(), "SELECT * FROM services WHERE id = :id LIMIT 1;");
  q.bind(":id", id);
  if (!q.executeStep()) return std::nullopt;
  TServiceRecord r;
  r.id = q.getColumn("id").getInt();
  r.service_code = q.getColumn("service_code").getString();
  r.service_name = q.getColumn("service_name").getString();
  r.category = q.getColumn("category").getString();
  r.price_kes = q.getColumn("price_kes").getDouble();
  r.duration_mins = q.getColumn("duration_mins").getInt();
  r.active = q.getColumn("active").getInt64() != 0;
  r.created_at = q.getColumn("created_at").getString();
  return r;
}

TStoreResult<int> SaveService(TSalonSpaDB& store, const TServiceInput& input) {
  using Result = TStoreResult<int>;
  const std::string name = Trim(input.name);
  if (name.empty())
    return Result::Refused(
        "Please enter a service name (for example: Haircut, Braiding, Manicure).");
  if (!(input.price > 0.009)) return Result::Refused("Service price must be greater than KES 0.00.");

  std::string category = Trim(input.category);
  if (category.empty()) category = "Hair Styling";
  const int minutes = input.duration_mins < 10 ? 10 : input.duration_mins;

  TWriteTransaction tx(store);
  int id = input.id;
  std::string code = CleanCode(input.code, true);
  if (code.size() < 2) {
    code = DrawUnusedCatalogueCode("SRV-", name, [&](const std::string& candidate) {
      return ServiceIdByCode(store, candidate) != 0;
    });
  } else if (id < 1) {
    id = ServiceIdByCode(store, code);  // a typed code that exists edits that service
  }

  const bool is_new = id < 1;
  SQLite::Statement write(
      store.Connection(),
      is_new ? "INSERT INTO services (service_code, service_name, category, price_kes, "
               "duration_mins, active, created_at) VALUES (:cd, :nm, :ct, :pr, :dm, 1, :ca);"
             : "UPDATE services SET service_code = :cd, service_name = :nm, category = :ct,   "
               "price_kes = :pr, duration_mins = :dm WHERE id = :id;");
  write.bind(":cd", code);
  write.bind(":nm", name);
  write.bind(":ct", category);
  write.bind(":pr", RoundMoney(input.price));
  write.bind(":dm", minutes);
  if (is_new)
    write.bind(":ca", NowTimestamp());
  else
    write.bind(":id", id);
  write.exec();
  if (is_new) id = static_cast<int>(store.Connection().getLastInsertRowid());
  tx.Commit();
  return Result::Done(id);
}

}  // namespace tavora
