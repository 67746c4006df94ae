// A shop's folders written by release 1.2.0 (tests/fixtures/old_shop/, frozen) opened by the
// program built now: the records, the stores, the sealed secrets, the staff PINs and the saved
// backup must all come back as that release left them. The expected values are the ones its
// README lists, written out here, never read back from the code under test.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/json_read.h"
#include "store/migrations.h"
#include "support/program_process.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TProgramProcess;
using testing::TTempAppFolder;

// The directory comes from a build definition. Below it is joined directly to "app" and "config",
// so it must already end with a path separator.
const std::string kShopSource = TAVORA_OLD_SHOP_DIR;
// The owner PIN, cashier PIN and backup passphrase the frozen shop was created with. kBackupFile
// is the name its one backup must be listed under.
const char* const kOwnerPin = "2580";
const char* const kCashierPin = "1357";
const char* const kBackupPassphrase = "old-shop-backup-2468";
const char* const kBackupFile = "tavora-salon-spa_20261216_143441.tvrbkp";

// The kpis the dashboard must report for the old shop. The figures agree with each other: total
// revenue 13850 equals services 11000 plus retail 2850, and also equals M-Pesa 7800 plus cash 4350
// plus card 1700. Commission due 3080 is earned 4080 minus paid 1000.
const std::map<std::string, double> kDashboardFigures = {
    {"salesCount", 7},
    {"totalRevenueKES", 13850},
    {"serviceRevenueKES", 11000},
    {"retailRevenueKES", 2850},
    {"mpesaTotalKES", 7800},
    {"cashTotalKES", 4350},
    {"cardTotalKES", 1700},
    {"totalCommissionEarnedKES", 4080},
    {"totalCommissionPaidKES", 1000},
    {"commissionDueKES", 3080},
    {"upcomingBookingsCount", 2},
    {"completedBookingsCount", 1},
    {"clientsCount", 8},
    {"stylistCount", 3},
    {"serviceCount", 3},
    {"productCount", 2},
    {"stockRetailValKES", 32550},
};
// Both maps are compared whole, so an extra or missing product or stylist also fails. The balances
// 1800 + 560 + 720 add up to the commission due of 3080.
const std::map<std::string, double> kStock = {{"Argan Oil Serum", 19}, {"Edge Control Gel", 9}};
const std::map<std::string, double> kBalanceDue = {
    {"Amina Wanjiru", 1800}, {"Brian Otieno", 560}, {"Chloe Njeri", 720}};

// The shop copied into shop_folder as it lies (its backup settings still name the folder it was
// written in, on another PC), and the shop user's key into config_home.
void CopyShop(const std::string& shop_folder, const std::string& config_home) {
  // fs::copy with recursive copies the contents of each source folder into a destination that is a
  // fresh temporary path.
  fs::copy(kShopSource + "app", shop_folder, fs::copy_options::recursive);
  fs::copy(kShopSource + "config", config_home, fs::copy_options::recursive);
  // Leaves the copied key readable and writable by the owner only, whatever mode the checked-in
  // file carried.
  fs::permissions(config_home + "/tavora/secret.key",
                  fs::perms::owner_read | fs::perms::owner_write);
}

// Opens the file read-only so that reading the version cannot change it. user_version is the
// integer SQLite keeps in the file header, and it reads 0 in a file that never set it.
int DatabaseVersion(const std::string& path) {
  SQLite::Database db(path, SQLite::OPEN_READONLY);
  return db.execAndGet("PRAGMA user_version;").getInt();
}

// A status of 0 with a null body means no HTTP reply came back at all.
struct TAnswer {
  int status = 0;
  Json body;
};

class OldShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shop and the key are copied before the program starts, so it opens the old files.
    // XDG_CONFIG_HOME points the program at the copied configuration, where the key lies under
    // tavora/.
    CopyShop(shop_.Path(), key_home_.Path() + "config");
    program_ = std::make_unique<TProgramProcess>(
        TAVORA_PROGRAM, std::vector<std::string>{"--headless"}, shop_.Path(),
        std::vector<std::string>{"XDG_CONFIG_HOME=" + key_home_.Path() + "config"});
    // An empty URL means the program never announced where it listens, and its error output is
    // shown.
    const std::string url = program_->WaitForUrl(60s);
    ASSERT_FALSE(url.empty()) << program_->Errors();
    port_ = testing::PortOfUrl(url);
    // Every later call reuses the owner's token. An empty token stops the test at this point.
    token_ = SignIn("usr-admin", kOwnerPin).body.value("token", "");
    ASSERT_FALSE(token_.empty());
  }

  // The old shop must also close in order: commit, checkpoint, exit code 0.
  void TearDown() override {
    // When SetUp failed before learning the port, there is no program to stop, or one that never
    // started serving.
    if (!program_ || port_ == 0) return;
    program_->Signal(SIGTERM);
    // WIFEXITED and WEXITSTATUS together require a normal exit with code 0, not death by a signal.
    std::optional<int> status = program_->WaitForExit(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program_->Errors();
  }

  TAnswer Call(const std::string& method, const std::string& path, const Json& body = nullptr,
               bool with_token = true) {
    // A new client is made for each call, with a 60-second read timeout for slow routes such as
    // restore. A GET ignores the body.
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60, 0);
    httplib::Headers headers;
    if (with_token) headers.emplace("X-Tavora-Token", token_);
    auto result = method == "GET" ? client.Get(path, headers)
                                  : client.Post(path, headers, body.dump(), "application/json");
    // A failed connection returns the default TAnswer, whose status 0 fails any status check.
    if (!result) return {};
    return {result->status, ParseJsonOrDiscarded(result->body)};
  }
  TAnswer Get(const std::string& path) { return Call("GET", path); }
  TAnswer Post(const std::string& path, const Json& body) { return Call("POST", path, body); }
  TAnswer SignIn(const std::string& user_id, const std::string& pin) {
    // Sign-in goes without a token because it is the call that issues one.
    return Call("POST", "/api/tavora/rbac/login", {{"userId", user_id}, {"pin", pin}}, false);
  }

  // The saved customers of the shop as release 1.2.0 left them, and no others.
  void ExpectTheOldShopsCustomers() {
    TAnswer customers = Get("/api/tavora/customers");
    ASSERT_EQ(customers.status, 200);
    std::map<std::string, std::string> kept;
    // Joins the five fields with "|" so that one map comparison checks every field of every
    // customer. An empty field shows up as adjacent bars, as in "|||" for the first entry's
    // missing tax PIN and address.
    for (const Json& customer : customers.body["customers"])
      kept[customer["name"]] = customer["phone"].get<std::string>() + "|" +
                               customer["email"].get<std::string>() + "|" +
                               customer["kraPin"].get<std::string>() + "|" +
                               customer["address"].get<std::string>() + "|" +
                               customer["notes"].get<std::string>();
    // Comparing the whole map also proves that no other customer exists, such as the one added
    // before a restore.
    EXPECT_EQ(kept, (std::map<std::string, std::string>{
                        {"Grace Akinyi", "0722111222|grace@example.com|||Prefers Amina"},
                        {"Kevin Mwangi", "0733444555||A009876543Z|Ngong Road|"}}));
  }

  // The figures, stock and balances of the shop as release 1.2.0 left it.
  void ExpectTheOldShopsFigures() {
    TAnswer state = Get("/api/state");
    ASSERT_EQ(state.status, 200);
    for (const auto& [name, figure] : kDashboardFigures)
      EXPECT_DOUBLE_EQ(state.body["kpis"].value(name, -1.0), figure) << name;
    std::map<std::string, double> stock, balances;
    for (const Json& product : state.body["products"])
      stock[product["productName"]] = product["stockQty"];
    for (const Json& stylist : state.body["stylists"])
      balances[stylist["stylistName"]] = stylist["balanceDueKES"];
    EXPECT_EQ(stock, kStock);
    EXPECT_EQ(balances, kBalanceDue);
  }

  TTempAppFolder shop_;
  TTempAppFolder key_home_;
  std::unique_ptr<TProgramProcess> program_;
  int port_ = 0;
  std::string token_;
};

// A linear search that returns a pointer into list, valid only while list lives, or nullptr. value
// with an "" default skips entries that lack the member instead of throwing.
const Json* FindBy(const Json& list, const char* member, const std::string& value) {
  for (const Json& entry : list)
    if (entry.value(member, "") == value) return &entry;
  return nullptr;
}

// The records file is upgraded at open, and the file as the old release left it is kept beside.
TEST_F(OldShopTest, DatabaseIsUpgradedWithTheOldFileKeptBeside) {
  const std::string database = shop_.Path() + "data/salon_spa.sqlite3";
  // The working file is stamped with the current schema version at open. The copy kept beside it
  // still reads 0, as the old release left it.
  EXPECT_EQ(DatabaseVersion(database), kSchemaVersion);
  EXPECT_EQ(DatabaseVersion(PreUpgradeCopyPath(database)), 0);
}

TEST_F(OldShopTest, DashboardFiguresStockAndBalancesComeBackEqual) {
  ExpectTheOldShopsFigures();
}

// Every way of paying keeps its amounts, code and change; the booking stays linked to its sale.
TEST_F(OldShopTest, SalesBookingsAndPayoutKeepTheirDetails) {
  const Json state = Get("/api/state").body;
  struct TSaleRow {
    const char* receipt;
    const char* method;
    double mpesa, cash, card, change;
    const char* mpesa_ref;
  };
  const TSaleRow rows[] = {
      {"SLN-2026-0001", "M-Pesa", 5000, 0, 0, 0, "QGH7K2LM9P"},
      {"SLN-2026-0002", "M-Pesa", 800, 0, 0, 0, "QGH8T4RX2D"},
      {"SLN-2026-0003", "Cash", 0, 1500, 0, 250, ""},
      {"SLN-2026-0004", "Card", 0, 0, 1200, 0, ""},
      {"SLN-2026-0005", "Split (M-Pesa + Cash + Card)", 2000, 1000, 500, 0, "QGJ1B5NW7C"},
      {"SLN-2026-0006", "Cash", 0, 1000, 0, 100, ""},
      {"SLN-2026-0007", "Cash", 0, 1200, 0, 0, ""},
  };
  // The size check first makes sure the rows below cover every recent sale. A sale missing from
  // rows would otherwise go unchecked.
  ASSERT_EQ(state["recentSales"].size(), std::size(rows));
  for (const TSaleRow& row : rows) {
    SCOPED_TRACE(row.receipt);
    const Json* sale = FindBy(state["recentSales"], "receiptNo", row.receipt);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->value("paymentMethod", ""), row.method);
    EXPECT_DOUBLE_EQ((*sale)["mpesaAmountKES"], row.mpesa);
    EXPECT_DOUBLE_EQ((*sale)["cashAmountKES"], row.cash);
    EXPECT_DOUBLE_EQ((*sale)["cardAmountKES"], row.card);
    EXPECT_DOUBLE_EQ((*sale)["changeGivenKES"], row.change);
    EXPECT_EQ(sale->value("mpesaRef", ""), row.mpesa_ref);
  }

  std::map<std::string, std::string> bookings;
  // An unlinked booking has an empty saleReceiptNo, so its joined value ends in a space, as in
  // "BOOKED ".
  for (const Json& booking : state["bookings"])
    bookings[booking["bookingNo"]] =
        booking["status"].get<std::string>() + " " + booking["saleReceiptNo"].get<std::string>();
  EXPECT_EQ(bookings,
            (std::map<std::string, std::string>{{"BKG-2026-0001", "BOOKED "},
                                                {"BKG-2026-0002", "BOOKED "},
                                                {"BKG-2026-0003", "COMPLETED SLN-2026-0007"}}));

  ASSERT_EQ(state["payouts"].size(), 1u);
  const Json& payout = state["payouts"][0];
  EXPECT_EQ(payout.value("voucherNo", ""), "COM-2026-0001");
  EXPECT_EQ(payout.value("stylistName", ""), "Amina Wanjiru");
  // The balance after the payout equals that stylist's balance due in kBalanceDue.
  EXPECT_DOUBLE_EQ(payout.value("balanceAfterKES", 0.0), 1800);
  EXPECT_EQ(state["settings"].value("salonName", ""), "Kito Hair Lounge");
  EXPECT_EQ(state["settings"].value("receiptFooter", ""), "Asante! Come again.");
}

TEST_F(OldShopTest, OldReceiptAndVoucherOpen) {
  TAnswer receipt = Get("/api/receipt-view?no=SLN-2026-0005");
  ASSERT_EQ(receipt.status, 200);
  // The 80 mm thermal text is searched for each fragment: shop name, receipt number, people, line
  // item, total, split amounts, M-Pesa code and footer. On a mismatch the whole receipt is
  // printed.
  const std::string thermal = receipt.body.value("thermal80mm", "");
  for (const char* text : {"KITO HAIR LOUNGE", "SLN-2026-0005", "Lucy Wambui", "Amina Wanjiru",
                           "1x Box Braids", "KES 3,500.00", "KES 2,000.00", "QGJ1B5NW7C",
                           "KES 1,000.00", "KES 500.00", "Asante! Come again."})
    EXPECT_NE(thermal.find(text), std::string::npos) << text << " in\n" << thermal;

  TAnswer voucher = Get("/api/payout-view?no=COM-2026-0001");
  ASSERT_EQ(voucher.status, 200);
  EXPECT_NE(voucher.body.value("voucherHTML", "").find("Amina Wanjiru"), std::string::npos);
}

// The duplicate-code guard reads the old sales: a code used then is still refused.
TEST_F(OldShopTest, OldMpesaCodeIsStillRefusedAsADuplicate) {
  // The code is sent in lower case. The guard still matches it against the stored upper-case code
  // and names the sale that used it.
  TAnswer sale = Post("/api/sale", {{"products", {{{"productId", 2}, {"qty", 1}}}},
                                    {"paymentMethod", "M-Pesa"},
                                    {"mpesaRef", "qgh7k2lm9p"}});
  EXPECT_EQ(sale.status, 400);
  EXPECT_EQ(sale.body.value("error", ""),
            "DUPLICATE M-PESA REF SHIELD: Code QGH7K2LM9P was already used on receipt "
            "SLN-2026-0001.");
  // The figures are unchanged, so the refused sale wrote nothing.
  ExpectTheOldShopsFigures();
}

TEST_F(OldShopTest, StaffPinsStillSignInAndAWrongPinIsRefused) {
  // With no token, even the state call is refused, so sign-in is still enforced on the old shop.
  EXPECT_EQ(Call("GET", "/api/state", nullptr, false).status, 401);  // access stays on
  struct TSignInRow {
    const char* user_id;
    const char* pin;
    int status;
    const char* role;
  };
  // Covers the right PIN for the owner, the cashier PIN for another user, the owner's PIN used on
  // a different account, and a wrong PIN. Only the first two sign in, and the role is checked only
  // for them.
  for (const TSignInRow& row :
       {TSignInRow{"usr-admin", kOwnerPin, 200, "admin"},
        TSignInRow{"peter", kCashierPin, 200, "cashier"},
        TSignInRow{"usr-cashier", kOwnerPin, 401, ""}, TSignInRow{"usr-admin", "0000", 401, ""}}) {
    SCOPED_TRACE(std::string(row.user_id) + " " + row.pin);
    TAnswer answer = SignIn(row.user_id, row.pin);
    EXPECT_EQ(answer.status, row.status);
    if (row.status == 200) {
      EXPECT_EQ(answer.body["user"].value("roleId", ""), row.role);
    }
  }
}

// A mask shows the secret's first and last characters, so it can only be drawn from a sealed
// value that this shop's key opened; one that did not open would read as empty.
TEST_F(OldShopTest, SealedSecretsOpenWithTheShopsKey) {
  // The token is sent in the query as well as in the header that Call adds.
  TAnswer info = Get("/api/tavora/info?_tvr_tok=" + token_);
  ASSERT_EQ(info.status, 200);
  const Json& integrations = info.body["integrations"];
  // Each mask is the first five characters, "...", then the last four. For example, the backup
  // passphrase "old-shop-backup-2468" becomes "old-s...2468", as checked at the end of this test.
  for (const auto& [member, mask] :
       std::map<std::string, std::string>{{"mspaceApiKeyMask", "msp-l...4b06"},
                                          {"paystackSecretMask", "sk_li...8e15"},
                                          {"paypalSecretMask", "pp-se...27mZ"}})
    EXPECT_EQ(integrations.value(member, ""), mask) << member;
  // The provider's username comes back in full, while its apiKey is masked the same way.
  EXPECT_EQ(integrations["smsProviderConfig"],
            (Json{{"username", "tavora-shop"}, {"apiKey", "atk-5...a613"}}));
  EXPECT_EQ(integrations["syncPasskeyConfigured"], true);

  TAnswer backups = Get("/api/tavora/backup/status");
  ASSERT_EQ(backups.status, 200);
  EXPECT_EQ(backups.body["config"].value("passphraseMask", ""), "old-s...2468");
}

TEST_F(OldShopTest, CustomersAndBusinessProfileRemain) {
  ExpectTheOldShopsCustomers();

  TAnswer profile = Get("/api/tavora/business-profile");
  ASSERT_EQ(profile.status, 200);
  EXPECT_EQ(profile.body["profile"], (Json{{"businessName", "Kito Hair Lounge Ltd"},
                                           {"kraPin", "P051234567K"},
                                           {"phone", "0712345678"},
                                           {"email", "hello@kito.example"},
                                           {"address", "Moi Avenue 14, Nairobi"}}));
  // A shop set up before the checklist was kept has long chosen its type.
  EXPECT_EQ(Get("/api/tavora/setup-checklist").body,
            Json::parse(R"({"ok":true,"checklist":{"shopTypeChosen":true}})"));
}

// The old backup, listed in the shop's backups folder, restores over a later sale and gives the
// old figures back: once with the password saved (sealed) in the shop, once with it typed in.
TEST_F(OldShopTest, ListedOldBackupRestoresTheOldFigures) {
  TAnswer status = Get("/api/tavora/backup/status");
  ASSERT_EQ(status.status, 200);
  // Exactly one backup is listed. matchesApp must be true for it to be offered for restore, and
  // fullPath is what the restore call takes.
  ASSERT_EQ(status.body["backups"].size(), 1u);
  const Json& listed = status.body["backups"][0];
  EXPECT_EQ(listed.value("fileName", ""), kBackupFile);
  EXPECT_EQ(listed["matchesApp"], true);
  const std::string path = listed["fullPath"];

  // The empty passphrase comes first, so the restore must use the one sealed in the shop's
  // settings. The second pass types it in. Each pass starts from the restored old shop, so
  // salesCount goes from 7 to 8 again before each restore.
  for (const char* passphrase : {"", kBackupPassphrase}) {
    SCOPED_TRACE(std::string("passphrase '") + passphrase + "'");
    ASSERT_EQ(Post("/api/tavora/customers", {{"name", "Saved after the backup"}}).status, 200);
    // Two units of product 1 paid in cash. This changes stock and revenue, so only a real restore
    // can bring back the expected figures.
    TAnswer sale = Post("/api/sale", {{"products", {{{"productId", 1}, {"qty", 2}}}},
                                      {"paymentMethod", "Cash"},
                                      {"cashAmountKES", 3000}});
    ASSERT_EQ(sale.status, 200) << sale.body.dump();
    EXPECT_EQ(Get("/api/state").body["kpis"]["salesCount"], 8);

    TAnswer restored =
        Post("/api/tavora/backup/restore", {{"filePath", path}, {"passphrase", passphrase}});
    ASSERT_EQ(restored.status, 200) << restored.body.dump();
    // The restore reports the release that wrote the backup.
    EXPECT_EQ(restored.body.value("backupVersion", ""), "1.2.0");
    ExpectTheOldShopsFigures();
    // The customer saved just before the restore must be gone, since the full customer map is
    // compared.
    ExpectTheOldShopsCustomers();
    EXPECT_EQ(SignIn("usr-cashier", kCashierPin).status, 200);
    // The restored records are upgraded to the current schema just as they are at open. The
    // listing still shows one file afterwards.
    EXPECT_EQ(DatabaseVersion(shop_.Path() + "data/salon_spa.sqlite3"), kSchemaVersion);
    EXPECT_EQ(Get("/api/tavora/backup/status").body["backups"].size(), 1u);
  }
}

}  // namespace
}  // namespace tavora
