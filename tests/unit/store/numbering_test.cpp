/*
 * Tests NextDocumentNo, which builds a prefix-year-sequence number from the table's row count plus
 * one and moves past numbers already taken. Also tests FindReceiptByMpesaRef, which finds a sale
 * by its M-Pesa reference in any letter case. The fixture inserts sales straight into a fresh
 * store and formats the expected receipt numbers for the current year.
 */
#include "store/numbering.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "store/salon_db.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

class NumberingTest : public ::testing::Test {
 protected:
  void AddSale(const std::string& receipt_no, const std::string& mpesa_ref = "") {
    SQLite::Statement insert(
        db_.Connection(),
        "INSERT INTO sales (receipt_no, sale_date, client_name, stylist_name, total_amount_kes,"
        " payment_method, mpesa_ref, created_at) VALUES (:no, '2024-05-01', 'Walk-in', 'Amina',"
        " 500, 'mpesa', :ref, '2024-05-01 10:00:00');");
    insert.bind(":no", receipt_no);
    insert.bind(":ref", mpesa_ref);
    insert.exec();
  }
  std::string Receipt(int sequence) {
    char text[32];
    // %.4d pads to at least four digits, so 1 becomes 0001 while 10000 keeps all five.
    std::snprintf(text, sizeof text, "SLN-%s-%.4d", CurrentYear().c_str(), sequence);
    return text;
  }
  std::string NextReceiptNo() { return NextDocumentNo(db_, "SLN", "sales", "receipt_no"); }

  TTempAppFolder folder_;
  TSalonSpaDB db_{folder_.DatabasePath()};
};

TEST_F(NumberingTest, EmptyTableStartsAtOne) {
  EXPECT_EQ(NextReceiptNo(), Receipt(1));
  EXPECT_EQ(NextDocumentNo(db_, "BKG", "bookings", "booking_no"), "BKG-" + CurrentYear() + "-0001");
}

// Two rows dated 2000 still make the count 2, so the next number is 0003 in the current year: the
// sequence never restarts with a new year.
TEST_F(NumberingTest, SequenceCountsRowsOfEveryYear) {
  AddSale("SLN-2000-0001");
  AddSale("SLN-2000-0002");
  EXPECT_EQ(NextReceiptNo(), Receipt(3));
}

TEST_F(NumberingTest, TakenNumbersAreSkipped) {
  AddSale(Receipt(2));  // count + 1 is taken (restored rows)
  AddSale(Receipt(3));
  // The count of 2 proposes 0003, which is taken, so the next free number, 0004, is returned.
  EXPECT_EQ(NextReceiptNo(), Receipt(4));
}

TEST_F(NumberingTest, FiveDigitSequenceIsWrittenInFull) {
  // The recursive query inserts 9,999 rows, so count + 1 is 10000.
  db_.Connection().exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)"
      " INSERT INTO sales (receipt_no, sale_date, client_name, stylist_name, total_amount_kes,"
      " payment_method, created_at) SELECT 'OLD-' || i, '2024-01-01', 'x', 'y', 1, 'cash',"
      " '2024-01-01 09:00:00' FROM n;");
  EXPECT_EQ(NextReceiptNo(), "SLN-" + CurrentYear() + "-10000");
}

TEST_F(NumberingTest, OnlyTheFixedTablesAreAccepted) {
  // Only fixed table and column pairs pass: a table name carrying extra SQL and a column that
  // holds no document numbers are both refused.
  EXPECT_THROW(NextDocumentNo(db_, "X", "sales; DROP TABLE sales", "receipt_no"),
               std::invalid_argument);
  EXPECT_THROW(NextDocumentNo(db_, "X", "sales", "client_name"), std::invalid_argument);
}

TEST_F(NumberingTest, MpesaCodeIsFoundWhateverCaseItWasStoredIn) {
  AddSale("SLN-2024-0001", "");
  AddSale("SLN-2024-0002", "qk7h8x9z1a");
  EXPECT_EQ(FindReceiptByMpesaRef(db_, "QK7H8X9Z1A"), "SLN-2024-0002");
  // A code that differs in its last character matches nothing.
  EXPECT_EQ(FindReceiptByMpesaRef(db_, "QK7H8X9Z1B"), std::nullopt);
  EXPECT_EQ(FindReceiptByMpesaRef(db_, ""), std::nullopt);  // empty never matches empty refs
}

}  // namespace
}  // namespace tavora
