#include "store/stylists.h"

#include "common/clock.h"
#include "common/money.h"
#include "common/text.h"
#include "store/salon_db.h"

namespace tavora {

const char* const kStylistFigureColumns =
    "COALESCE((SELECT COUNT(*) FROM sales s WHERE s.stylist_id = st.id), 0) AS sales_cnt,   "
    "COALESCE((SELECT SUM(s.service_amount_kes) FROM sales s WHERE s.stylist_id = st.id), 0) "
    "AS srv_rev,   "
    "COALESCE((SELECT SUM(s.commission_kes) FROM sales s WHERE s.stylist_id = st.id), 0) "
    "AS earned_comm,   "
    "COALESCE((SELECT SUM(p.amount_kes) FROM commission_payouts p WHERE p.stylist_id = st.id), "
    "0) AS paid_comm";

std::optional<TStylistRecord> LoadStylist(TSalonSpaDB& store, int id) {
  if (id < 1) return std::nullopt;
  SQLite::Statement q(store.Connection(), std::string("SELECT st.*, ") + kStylistFigureColumns +
                                              " FROM stylists st WHERE st.id = :id LIMIT 1;");
  q.bind(":id", id);
  if (!q.executeStep()) return std::nullopt;
  TStylistRecord r;
  r.id = q.getColumn("id").getInt();
  r.stylist_name = q.getColumn("stylist_name").getString();
  r.phone = q.getColumn("phone").getString();
  r.specialty = q.getColumn("specialty").getString();
  r.chair_no = q.getColumn("chair_no").getString();
  r.commission_pct = q.getColumn("commission_pct").getDouble();
  r.active = q.getColumn("active").getInt64() != 0;
  r.created_at = q.getColumn("created_at").getString();
  r.sales_count = q.getColumn("sales_cnt").getInt();
  r.service_revenue_kes = RoundMoney(q.getColumn("srv_rev").getDouble());
  r.earned_commission_kes = RoundMoney(q.getColumn("earned_comm").getDouble());
  r.paid_commission_kes = RoundMoney(q.getColumn("paid_comm").getDouble());
  const double balance = RoundMoney(r.earned_commission_kes - r.paid_commission_kes);
  r.balance_due_kes = balance < 0 ? 0 : balance;
  return r;
}

TStoreResult<int> SaveStylist(TSalonSpaDB& store, const TStylistInput& input) {
  using Result = TStoreResult<int>;
  const std::string name = Trim(input.name);
  if (name.empty()) return Result::Refused("Please enter the stylist or barber full name.");
  if (input.commission_pct < 0 || input.commission_pct > 100)
    return Result::Refused("Commission percentage must be between 0% and 100%.");

  std::string specialty = Trim(input.specialty);
  if (specialty.empty()) specialty = "Hair & Grooming";
  std::string chair = Trim(input.chair);
  if (chair.empty()) chair = "Chair 1";

  TWriteTransaction tx(store);
  const bool is_new = input.id < 1;
  SQLite::Statement write(
      store.Connection(),
      is_new ? "INSERT INTO stylists (stylist_name, phone, specialty, chair_no, commission_pct, "
               "active, created_at) VALUES (:nm, :ph, :sp, :ch, :cp, 1, :ca);"
             : "UPDATE stylists SET stylist_name = :nm, phone = :ph, specialty = :sp,   "
               "chair_no = :ch, commission_pct = :cp WHERE id = :id;");
  write.bind(":nm", name);
  write.bind(":ph", NormalizePhone(input.phone));
  write.bind(":sp", specialty);
  write.bind(":ch", chair);
  write.bind(":cp", RoundMoney(input.commission_pct));
  if (is_new)
    write.bind(":ca", NowTimestamp());
  else
    write.bind(":id", input.id);
  write.exec();
  const int id = is_new ? static_cast<int>(store.Connection().getLastInsertRowid()) : input.id;
  tx.Commit();
  return Result::Done(id);
}

}  // namespace tavora
