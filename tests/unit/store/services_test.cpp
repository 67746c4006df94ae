/*
 * Checks saving and loading services: refusals and the order they are checked in, the values
 * stored, code generation that avoids taken codes, updates by a typed existing code, and a clash
 * on edit. The fixture opens a store on a temporary folder. Save asserts success and returns the
 * saved id, and InsertCode takes codes with raw SQL.
 */
#include "store/services.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/text.h"
#include "support/table_rows.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TableRows;
using testing::TTempAppFolder;

class ServicesTest : public ::testing::Test {
 protected:
  // Flags any failure with its error text and returns saved.record, which the tests use as the
  // service id.
  int Save(TServiceInput in) {
    const auto saved = SaveService(db_, in);
    EXPECT_TRUE(saved.ok) << saved.error;
    return saved.record;
  }
  void InsertCode(const std::string& code) {
    SQLite::Statement insert(db_.Connection(),
                             "INSERT INTO services (service_code, service_name, category, "
                             "created_at) VALUES (:cd, 'x', 'y', '2025-01-01 10:00:00');");
    insert.bind(":cd", code);
    insert.exec();
  }

  TTempAppFolder folder_;
  TSalonSpaDB db_{folder_.DatabasePath()};
};

// The name is checked before the price: "" with price 0 gets the name message. Prices 0.009, 0 and
// -50 all get the price message.
TEST_F(ServicesTest, RefusalsInOrderWriteNothing) {
  const char* const kName =
      "Please enter a service name (for example: Haircut, Braiding, Manicure).";
  const char* const kPrice = "Service price must be greater than KES 0.00.";
  struct Case {
    const char* name;
    double price;
    const char* error;
  } cases[] = {
      {"  ", 500, kName}, {"", 0, kName}, {"Cut", 0.009, kPrice}, {"Cut", 0, kPrice},
      {"Cut", -50, kPrice},
  };
  // A failed save that reuses code KEEP must leave the table exactly as it was.
  Save({0, "KEEP", "Keep", "", 100, 30});
  const std::string before = TableRows(db_, "services");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.price));
    const auto saved = SaveService(db_, {0, "KEEP", c.name, "", c.price, 30});
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.error, c.error);
    EXPECT_EQ(TableRows(db_, "services"), before);
  }
}

// Generated codes are "SRV-" plus up to six upper-cased name letters (spaces and symbols dropped)
// plus two digits from 10 to 99. A blank category becomes "Hair Styling", a price of 299.999 is
// stored as 300, and durations under 10 minutes become 10. A typed code " bx-1_a! " is stored as
// "BX-1_A".
TEST_F(ServicesTest, StoredValuesAndDefaults) {
  struct Case {
    TServiceInput in;
    const char* code_pattern;
    const char* category;
    double price;
    int minutes;
  } cases[] = {
      {{0, "", " Box Braids ", "", 2500, 5}, "SRV-BOXBRA[1-9][0-9]", "Hair Styling", 2500, 10},
      {{0, "x", "Cut", " Barbering ", 299.999, 10}, "SRV-CUT[1-9][0-9]", "Barbering", 300, 10},
      {{0, " bx-1_a! ", "Bx", "", 0.01, 90}, "BX-1_A", "Hair Styling", 0.01, 90},
      {{0, "", "\xF0\x9F\x92\x85 Gel", "", 800, 9}, "SRV-GEL[1-9][0-9]", "Hair Styling", 800, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_pattern);
    const auto svc = LoadService(db_, Save(c.in));
    ASSERT_TRUE(svc);
    EXPECT_TRUE(std::regex_match(svc->service_code, std::regex(c.code_pattern)))
        << svc->service_code;
    EXPECT_EQ(svc->service_name, Trim(c.in.name));
    EXPECT_EQ(svc->category, c.category);
    EXPECT_DOUBLE_EQ(svc->price_kes, c.price);
    EXPECT_EQ(svc->duration_mins, c.minutes);
    EXPECT_TRUE(svc->active);
  }
}

// Codes match regardless of case, so "loc-01" updates the LOC-01 row instead of adding one.
TEST_F(ServicesTest, TypedExistingCodeUpdatesThatService) {
  const int id = Save({0, "LOC-01", "Locs", "", 1500, 60});
  EXPECT_EQ(Save({0, "loc-01", "Locs Retwist", "Locs", 1800, 75}), id);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM services;"), 1);
  const auto svc = LoadService(db_, id);
  ASSERT_TRUE(svc);
  EXPECT_EQ(svc->service_name, "Locs Retwist");
  EXPECT_EQ(svc->price_kes, 1800);
  EXPECT_EQ(svc->duration_mins, 75);
}

// Codes SRV-CUT10 to SRV-CUT98 take 89 rows, so the first generated code is SRV-CUT99, making 90
// rows.
TEST_F(ServicesTest, GeneratedCodeNeverLandsOnAnExistingService) {
  for (int n = 10; n <= 98; ++n) InsertCode("SRV-CUT" + std::to_string(n));
  const int id = Save({0, "", "Cut", "", 300, 30});
  const auto svc = LoadService(db_, id);
  ASSERT_TRUE(svc);
  EXPECT_EQ(svc->service_code, "SRV-CUT99");
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM services;"), 90);

  // Every two-digit ending taken: still a new service under a code of its own.
  const int next = Save({0, "", "Cut", "", 300, 30});
  EXPECT_NE(next, id);
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM services;"), 91);
}

TEST_F(ServicesTest, EditOntoAnotherCodeRaisesAndChangesNothing) {
  Save({0, "CUT", "Cut", "", 300, 30});
  const int shave = Save({0, "SHAVE", "Shave", "", 200, 20});
  const std::string before = TableRows(db_, "services");
  // Moving SHAVE onto the taken code CUT throws, and the table must stay as it was.
  EXPECT_THROW(SaveService(db_, {shave, "CUT", "Shave", "", 250, 20}), SQLite::Exception);
  EXPECT_EQ(TableRows(db_, "services"), before);
  EXPECT_EQ(Save({shave, "SHAVE-2", "Shave", "", 250, 20}), shave);  // store still usable
}

TEST_F(ServicesTest, LoadOfMissingOrNonPositiveIdFindsNothing) {
  Save({0, "CUT", "Cut", "", 300, 30});
  // Id 0, a negative id and id 2, where only id 1 exists, all load nothing.
  for (int id : {0, -3, 2}) EXPECT_FALSE(LoadService(db_, id)) << id;
}

}  // namespace
}  // namespace tavora
