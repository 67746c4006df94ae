// The first-run checklist kept in the business profile store: older and odd shapes read as not
// chosen, the start-up record is written once, and the profile routes never touch it.
#include "suite/customers/setup_checklist.h"

#include <gtest/gtest.h>

#include "suite/json_stores.h"
#include "support/suite_fixture.h"

namespace tavora {
namespace {

using testing::TSuiteFixture;

const char* const kBusinessFile = "data/tavora_business.json";

// Gives the checklist route's reply body, or "no row" when no reply comes, so a missing reply
// fails the comparison instead of dereferencing nothing.
std::string Checklist(TSuiteFixture& suite) {
  auto reply = suite.Request("GET", "/api/tavora/setup-checklist");
  return reply ? reply->body : "no row";
}

// Only an object whose setupChecklist is an object with shopTypeChosen set to the boolean true
// reads as chosen; a missing file, a string checklist, the string "true" or a top-level array all
// read as false, and extra keys such as later are ignored.
TEST(SetupChecklistTest, KeptShapesReadAsChosenOnlyWhenTrue) {
  struct {
    const char* stored;  // nullptr: no file
    bool chosen;
  } cases[] = {{nullptr, false},
               {R"({"businessName":"Glow"})", false},
               {R"({"setupChecklist":"yes"})", false},
               {R"({"setupChecklist":{"shopTypeChosen":"true"}})", false},
               {R"([{"setupChecklist":{"shopTypeChosen":true}}])", false},
               {R"({"setupChecklist":{"shopTypeChosen":true,"later":1}})", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no file");
    TSuiteFixture suite;
    if (c.stored) suite.Folder().WriteFile(kBusinessFile, c.stored);
    EXPECT_EQ(Checklist(suite), std::string(R"({"ok":true,"checklist":{"shopTypeChosen":)") +
                                    (c.chosen ? "true" : "false") + "}}");
  }
}

TEST(SetupChecklistTest, StartRecordIsWrittenOnceAndPresetMarksIt) {
  TSuiteFixture suite;
  suite.Folder().WriteFile(kBusinessFile, R"({"businessName":"Glow"})");
  TJsonStores& stores = suite.Manager().Stores();
  // The first call writes shopTypeChosen false beside the existing businessName; the second,
  // passing true, finds a record and leaves it, so the stored flag stays false.
  KeepSetupChecklist(stores, false);
  KeepSetupChecklist(stores, true);  // a kept record stays as it is
  EXPECT_EQ(stores.Load(TStore::Business),
            Json::parse(R"({"businessName":"Glow","setupChecklist":{"shopTypeChosen":false}})"));
  // Marking sets the flag to true while the rest of the profile, here businessName, is kept.
  MarkShopTypeChosen(stores);
  EXPECT_EQ(Checklist(suite), R"({"ok":true,"checklist":{"shopTypeChosen":true}})");
  EXPECT_EQ(stores.Load(TStore::Business)["businessName"], "Glow");
}

TEST(SetupChecklistTest, ProfileRoutesNeitherWriteNorShowIt) {
  TSuiteFixture suite;
  MarkShopTypeChosen(suite.Manager().Stores());
  // The posted setupChecklist member is dropped from the saved profile and never shown on read,
  // and the checklist set before stays true.
  auto saved = suite.Request("POST", "/api/tavora/business-profile",
                             R"({"businessName":"Glow","setupChecklist":""})");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  EXPECT_EQ(Json::parse(saved->body)["profile"], Json::parse(R"({"businessName":"Glow"})"));
  EXPECT_EQ(Json::parse(suite.Request("GET", "/api/tavora/business-profile")->body)["profile"],
            Json::parse(R"({"businessName":"Glow"})"));
  EXPECT_EQ(Checklist(suite), R"({"ok":true,"checklist":{"shopTypeChosen":true}})");
}

}  // namespace
}  // namespace tavora
