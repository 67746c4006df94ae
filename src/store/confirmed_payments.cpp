/*
 * Records, looks up and lists the payments the provider confirmed, each keyed by the cleaned form
 * of its reference. The unclaimed list checks each payment against the M-Pesa references of the
 * sales table.
 */
#include "store/confirmed_payments.h"

#include "common/clock.h"
#include "common/money.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {

void RecordConfirmedPayment(TSalonSpaDB& store, const std::string& reference, double amount_kes) {
  const TConfirmedPayment payment{CleanCode(reference, false), reference, RoundMoney(amount_kes),
                                  NowTimestamp()};
  // A reference that cleans to nothing is never stored.
  if (payment.code.empty()) return;
  TWriteTransaction tx(store);
  // OR IGNORE leaves an already stored row as it was instead of failing the statement.
  SQLite::Statement q(store.Connection(), InsertSql(kConfirmedPaymentTable, "INSERT OR IGNORE"));
  BindRecord(q, kConfirmedPaymentTable, payment);
  q.exec();
  tx.Commit();
}

std::optional<TConfirmedPayment> FindConfirmedPayment(TSalonSpaDB& store, const std::string& code) {
  SQLite::Statement q(store.Connection(),
                      SelectSql(kConfirmedPaymentTable, "WHERE code = :code LIMIT 1;"));
  q.bind(":code", code);
  if (!q.executeStep()) return std::nullopt;
  return ReadRecord(q, kConfirmedPaymentTable);
}

std::vector<TConfirmedPayment> UnclaimedConfirmedPayments(TSalonSpaDB& store) {
  // A sale claims a payment when its mpesa_ref, upper-cased, equals the code. Payments with the
  // same confirmed_at are ordered by code.
  return LoadRecords(store.Connection(), kConfirmedPaymentTable,
                     "p WHERE NOT EXISTS (SELECT 1 FROM sales s WHERE UPPER(s.mpesa_ref) = p.code) "
                     "ORDER BY confirmed_at, code;");
}

}  // namespace tavora
