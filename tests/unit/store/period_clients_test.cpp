/*
 * Tests that ClientKeyOf, computed in C++, names the same client as the kClientKey SQL expression.
 * The cases cover blank, padded, tabbed and differently cased values and non-ASCII bytes. It also
 * tests that the period client count and client list group a period's sales by that key, rank
 * clients by spend and cut the list at the limit given.
 */
#include "store/period_clients.h"

#include <gtest/gtest.h>

#include "store/sales_totals.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

// The key is computed here for speed; it must name the same client as the SQL the running
// totals count with.
TEST(PeriodClientsTest, ClientKeyIsTheRunningTotalsKey) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  // kClientKey runs over a one-row subquery whose columns carry the names of the sales columns, so
  // the expression is evaluated exactly as written, against bound values.
  SQLite::Statement sql(store.Connection(),
                        std::string("SELECT ") + kClientKey +
                            " FROM (SELECT :phone AS client_phone, :name AS client_name);");
  const std::pair<const char*, const char*> cases[] = {
      {"", "Amina"},         {"", "  AMINA  "},         {"+254700111222", "Amina"},
      {"  +2547 ", "Amina"}, {"   ", "Amina"},          {"", "   "},
      {"+254700", ""},       {"", "\tAmina\t"},         {"", "\xC3\x89LODIE"},
      {"", "Zo\xC3\xAB"},    {"ABC-Phone", "x"},        {"", " a  b "},
  };
  for (const auto& [phone, name] : cases) {
    SCOPED_TRACE(std::string("[") + phone + "] [" + name + "]");
    sql.reset();
    sql.bind(":phone", phone);
    sql.bind(":name", name);
    ASSERT_TRUE(sql.executeStep());
    const std::optional<std::string> key = ClientKeyOf(phone, name);
    // Both sides must agree on when there is no key (SQL NULL on one side, an empty optional on
    // the other) and, when there is a key, on its exact text.
    ASSERT_EQ(key.has_value(), !sql.getColumn(0).isNull());
    if (key) EXPECT_EQ(*key, sql.getColumn(0).getString());
  }
}

TEST(PeriodClientsTest, ListGroupsByPhoneOrNameAndRanksBySpend) {
  TTempAppFolder folder;
  TSalonSpaDB store(folder.DatabasePath());
  // R1, R2 and R6 share a phone; R3 and R4 share a name that differs only in case and spaces and
  // have no phone; R5 has a blank name; R6 falls in April.
  store.Connection().exec(
      "INSERT INTO sales (receipt_no, sale_date, client_name, client_phone, stylist_name, "
      "total_amount_kes, payment_method, created_at) VALUES "
      "('R1', '2027-03-01', 'Amina W', '+254700111222', 'Joy', 500, 'Cash', ''),"
      "('R2', '2027-03-09', 'Amina Wanjiru', '+254700111222', 'Baraka', 700.25, 'Cash', ''),"
      "('R3', '2027-03-05', 'Otieno', '', 'Joy', 1500, 'Cash', ''),"
      "('R4', '2027-03-06', ' otieno ', '', 'Joy', 100, 'Cash', ''),"
      "('R5', '2027-03-07', '  ', '', 'Joy', 50, 'Cash', ''),"
      "('R6', '2027-04-01', 'Amina W', '+254700111222', 'Zed', 9000, 'Cash', '');");
  const TDatePeriod march = *ChosenPeriod("2027-03-01", "2027-03-31");
  EXPECT_EQ(CountPeriodClients(store, march), 2);  // the nameless sale names no client
  // A limit of 2 keeps the two biggest spenders, while count stays the number of distinct clients.
  const TPeriodClients clients = LoadPeriodClients(store, march, 2);
  EXPECT_EQ(clients.count, 2);
  const std::vector<TClientSummaryRow>& rows = clients.top;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].client_name, " otieno ");  // as on the latest visit
  EXPECT_EQ(rows[0].visits, 2);
  // Otieno spent 1,500 + 100 = 1,600 over two visits, ahead of Amina's 500 + 700.25 = 1,200.25 in
  // March; the 9,000 in April is outside the period.
  EXPECT_EQ(rows[0].total_spend_kes, 1600);
  EXPECT_EQ(rows[0].last_visit, "2027-03-06");
  EXPECT_EQ(rows[1].client_name, "Amina Wanjiru");
  EXPECT_EQ(rows[1].phone, "+254700111222");
  EXPECT_EQ(rows[1].preferred_stylist, "Joy");  // the largest name seen, as before
  // The two Amina sales group by their shared phone even though the names differ, and the newer
  // name is the one shown.
  EXPECT_EQ(rows[1].total_spend_kes, 1200.25);
  EXPECT_EQ(LoadPeriodClients(store, march, 100).top.size(), 3u);
}

}  // namespace
}  // namespace tavora
