// Refund against checkout on a shop with years of history: 200,000 sales, 2,000 credit notes
// already written, 50 stylists, 1,000 products, 20,000 bookings. In turns, one checkout (a
// service and a product, by M-Pesa) and the full refund of the sale it just made (its stock put
// back, its stylist's commission reversed, a credit note numbered and stored). Goal: a refund
// costs at most three checkouts.
//
// Usage: refund_bench [database folder]   (default: a fresh folder under the temp folder)
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "shop_history.h"
#include "store/checkout.h"
#include "store/refunds.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

constexpr int kSales = 200000;
constexpr int kCreditNotes = 2000;

// Credit notes of past refunds, each with its stylist's reversal, spread over the history.
void SeedCreditNotes(SQLite::Database& db, std::mt19937& rng) {
  SQLite::Statement note(
      db,
      "INSERT INTO credit_notes (credit_note_no, refund_date, sale_id, receipt_no, stylist_id, "
      "method, amount_kes, service_amount_kes, commission_reversed_kes, reason, lines_json, "
      "created_at) SELECT :no, sale_date, id, receipt_no, stylist_id, 'cash', service_amount_kes, "
      "service_amount_kes, commission_kes, 'Client unhappy', '[{\"index\":0,\"kind\":\"service\","
      "\"name\":\"x\",\"qty\":1,\"amountKES\":' || service_amount_kes || '}]', created_at FROM "
      "sales WHERE id = :id;");
  SQLite::Statement reversal(
      db,
      "INSERT INTO stylist_ledger (stylist_id, entry_date, kind, amount_kes, sale_id, "
      "document_no, created_at) SELECT stylist_id, sale_date, 'reversal', -commission_kes, id, "
      ":no, created_at FROM sales WHERE id = :id AND stylist_id > 0;");
  for (int n = 1; n <= kCreditNotes; ++n) {
    const int sale = 1 + static_cast<int>(rng() % kSales);
    char no[32];
    std::snprintf(no, sizeof no, "CRN-HIST-%.5d", n);
    for (SQLite::Statement* q : {&note, &reversal}) {
      q->reset();
      q->bind(":no", no);
      q->bind(":id", sale);
      q->exec();
    }
  }
}

void Seed(TSalonSpaDB& store) {
  std::mt19937 rng(20250101);
  TWriteTransaction tx(store);
  SeedCatalogue(store.Connection());
  SeedSales(store.Connection(), rng, 1, kSales, kSales);
  SeedBookingsAndPayouts(store.Connection(), rng);
  SeedCreditNotes(store.Connection(), rng);
  tx.Commit();
  store.Connection().exec("ANALYZE;");
}

int Run(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
  TSalonSpaDB store((folder / "data" / "salon_spa.sqlite3").string());
  const auto seed_start = std::chrono::steady_clock::now();
  Seed(store);
  const double seed_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - seed_start).count();

  int code = 0;
  std::string last_receipt;
  const std::vector<TTiming> writes =
      TimeInTurns(301, {[&] {
                          TSaleRequest request;
                          request.client_name = "Bench Client";
                          request.client_phone = "0712345678";
                          request.stylist_id = 7;
                          request.services = {{3, 1, "", 0}};
                          request.products = {{11, 1}};
                          request.payment_method = "M-Pesa";
                          request.mpesa_code = "BENCH" + std::to_string(++code);
                          TStoreResult<TSalonSaleRecord> sale = RecordSale(store, request);
                          if (!sale.ok) std::abort();
                          last_receipt = sale.record.receipt_no;
                        },
                        [&] {
                          TRefundRequest request;
                          request.receipt_no = last_receipt;
                          request.reason = "Client unhappy";
                          request.method = "cash";
                          request.author = "Bench";
                          if (!RecordRefund(store, request).ok) std::abort();
                        }});

  std::printf("machine: %s, %u hardware threads, SQLite %s\n", CpuModel().c_str(),
              std::thread::hardware_concurrency(), sqlite3_libversion());
  std::printf("seeded %d sales, %d credit notes, %d stylists, %d products, %d bookings in %.1f s\n",
              kSales, kCreditNotes, kStylists, kProducts, kBookings, seed_s);
  Report("checkout with M-Pesa", writes[0]);
  Report("full refund of that sale", writes[1]);
  std::printf("refund / checkout:       %.2f wall, %.2f cpu (goal <= 3)\n",
              writes[1].wall_us / writes[0].wall_us, writes[1].cpu_us / writes[0].cpu_us);
  return 0;
}

}  // namespace
}  // namespace tavora

int main(int argc, char** argv) {
  return tavora::RunInFolder(argc, argv, "tavora_refund_bench", tavora::Run);
}
