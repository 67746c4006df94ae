/*
 * Drives the settings and preset routes of a running server with JSON bodies. It then checks what
 * LoadSettings reads back from the store, or compares a text dump of the settings table to prove
 * that a refusal wrote nothing. Each test starts from a fresh server, so the defaults, such as the
 * sample salon name, are its starting values. The last test follows the setup checklist, which
 * reads both the saved preset and a record kept in the Business JSON store.
 */
#include <gtest/gtest.h>

#include "store/settings.h"
#include "suite/tavora_manager.h"
#include "support/json_post.h"
#include "support/table_rows.h"

namespace tavora {
namespace {

using testing::PostJson;
using testing::TableRows;
using testing::TRunningServer;

// The whole body that every accepted settings or preset post answers with.
const char* const kOk = R"({"ok":true})";

TEST(SettingsRoutesTest, PartialBodyChangesOnlyWhatItNames) {
  TRunningServer server;
  const TSalonSettings before = LoadSettings(server.Store());
  // Members of the wrong type count as absent.
  auto answer = PostJson(server, "/api/settings",
                         R"({"brandColor":" #0f766e ","defaultCommissionPct":"55","tagline":7,)"
                         R"("presetType":"barbershop"})");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, kOk);
  const TSalonSettings after = LoadSettings(server.Store());
  // The colour is trimmed of its spaces before it is stored.
  EXPECT_EQ(after.brand_color, "#0f766e");
  EXPECT_EQ(after.default_commission_pct, before.default_commission_pct);
  EXPECT_EQ(after.tagline, before.tagline);
  // This route does not apply presetType: the stored preset is beauty_salon, not the barbershop
  // named in the body.
  EXPECT_EQ(after.preset_type, "beauty_salon");
  EXPECT_EQ(after.salon_name, before.salon_name);
}

TEST(SettingsRoutesTest, EveryMemberReachesItsField) {
  TRunningServer server;
  auto answer = PostJson(server, "/api/settings", R"({
    "businessName":"Fallback","salonName":"Kinyozi \"Bora\" \\ \ud83d\udc88",
    "tagline":"T","addressLine":"A","phoneEmail":"P","kraPin":"K","mpesaInfo":"M",
    "defaultCommissionPct":37.504,"chairLabel":"CL","staffLabel":"SL",
    "receiptFooter":"Asante\nKaribu","logoDataURI":"data:x\n","brandColor":"",
    "sign1Title":"S1","sign2Title":"S2","sign3Title":"S3"})");
  EXPECT_EQ(answer.body, kOk);
  const TSalonSettings s = LoadSettings(server.Store());
  // salonName wins over businessName, and the escaped quote, backslash and surrogate pair come
  // back as plain characters in UTF-8.
  EXPECT_EQ(s.salon_name, "Kinyozi \"Bora\" \\ \xF0\x9F\x92\x88");
  EXPECT_EQ(s.tagline + s.address_line + s.phone_email + s.kra_pin + s.mpesa_info, "TAPKM");
  // 37.504 is stored as 37.5, so the percentage is rounded before it is saved.
  EXPECT_EQ(s.default_commission_pct, 37.5);
  EXPECT_EQ(s.chair_label + s.staff_label, "CLSL");
  EXPECT_EQ(s.receipt_footer, "Asante\nKaribu");
  EXPECT_EQ(s.logo_data_uri, "data:x\n");
  // An empty brand colour is not stored empty; the field takes a default colour instead.
  EXPECT_EQ(s.brand_color, "#db2777");
  EXPECT_EQ(s.sign1_title + s.sign2_title + s.sign3_title, "S1S2S3");

  EXPECT_EQ(PostJson(server, "/api/settings", R"({"businessName":"Only Business"})").body, kOk);
  // When salonName is absent, businessName fills the salon name.
  EXPECT_EQ(LoadSettings(server.Store()).salon_name, "Only Business");
}

TEST(SettingsRoutesTest, RefusalsAnswer400AndChangeNothing) {
  TRunningServer server;
  struct Case {
    const char* body;
    const char* answer;
  } cases[] = {
      {R"({"salonName":"   ","brandColor":"#000000"})",
       R"({"ok":false,"error":"Salon or Studio name cannot be empty."})"},
      {R"({"salonName":"","businessName":"Used only when salonName is absent"})",
       R"({"ok":false,"error":"Salon or Studio name cannot be empty."})"},
      {R"({"defaultCommissionPct":100.01})",
       R"({"ok":false,"error":"Default stylist commission percentage must be between 0% and 100%."})"},
  };
  // The dump is taken once and checked after every case, so each refusal is shown to change
  // nothing, including the valid brandColor sent beside a blank name.
  const std::string before = TableRows(server.Store(), "settings");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto answer = PostJson(server, "/api/settings", c.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, c.answer);
    EXPECT_EQ(TableRows(server.Store(), "settings"), before);
  }
}

TEST(SettingsRoutesTest, PresetMembersFallBackToBeautySalon) {
  TRunningServer server;
  struct Case {
    const char* body;
    const char* preset;
  } cases[] = {
      {R"({"preset":"barbershop"})", "barbershop"},
      {R"({"presetType":" Nail_Spa_Studio ","preset":"barbershop"})", "nail_spa_studio"},
      {R"({"presetType":5,"preset":"barbershop"})", "barbershop"},
      {R"({})", "beauty_salon"},
      {R"({"presetType":"spa"})", "beauty_salon"},
  };
  // preset is read only when presetType is missing or is not a string. A string presetType is
  // trimmed and lowercased. An empty body or an unknown type falls back to beauty_salon and is
  // still answered 200.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto answer = PostJson(server, "/api/preset", c.body);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, kOk);
    const TSalonSettings s = LoadSettings(server.Store());
    EXPECT_EQ(s.preset_type, c.preset);
    // The preset route leaves the salon name at the fresh server's default.
    EXPECT_EQ(s.salon_name, "Tavora Salon: Barber & Spa");
  }
}

// A new shop's checklist has the shop type to choose; a preset saved ticks it, a refused one not.
// The first save of the shop details keeps the open step on record, so a restart, which counts a
// shop without a record and off the sample details as set up long ago, leaves it open.
TEST(SettingsRoutesTest, AppliedPresetTicksTheShopTypeOnTheChecklist) {
  TRunningServer server;
  // Returns "no answer" when the request fails, so the comparison fails with readable text.
  auto checklist = [&server] {
    auto res = server.Client().Get("/api/tavora/setup-checklist");
    return res ? res->body : "no answer";
  };
  // Reads the setupChecklist member of the Business store, which is null until it is first
  // written.
  auto kept = [&server] {
    return server.Server()
        .Manager()
        .LoadJsonStore(TStore::Business)
        .value("setupChecklist", Json());
  };
  const std::string open = R"({"ok":true,"checklist":{"shopTypeChosen":false}})";
  EXPECT_EQ(checklist(), open);
  EXPECT_TRUE(kept().is_null());
  EXPECT_EQ(PostJson(server, "/api/settings", R"({"salonName":"Kinyozi Bora"})").status, 200);
  // The first settings save writes the record with the shop-type step still open.
  EXPECT_EQ(kept(), Json::parse(R"({"shopTypeChosen":false})"));
  // An array body is refused and leaves the step open.
  EXPECT_EQ(PostJson(server, "/api/preset", "[1]").status, 400);
  EXPECT_EQ(checklist(), open);
  EXPECT_EQ(PostJson(server, "/api/preset", R"({"presetType":"barbershop"})").body, kOk);
  EXPECT_EQ(checklist(), R"({"ok":true,"checklist":{"shopTypeChosen":true}})");
}

}  // namespace
}  // namespace tavora
