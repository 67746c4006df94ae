/*
 * Checks the single settings row: the seeded row already matches its saved form, refusals leave it
 * unchanged, and numbers, colours and texts are stored in a normalised form. A separate test
 * checks ApplyPreset, which needs no database. The fixture opens a store on a temporary folder,
 * and each case loads, edits and saves the same row.
 */
#include "store/settings.h"

#include <gtest/gtest.h>

#include "support/table_rows.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TableRows;
using testing::TTempAppFolder;

class SettingsTest : public ::testing::Test {
 protected:
  TTempAppFolder folder_;
  TSalonSpaDB db_{folder_.DatabasePath()};
};

// Saving the seeded row unchanged must write an identical row, so saving does not alter
// already-normalised values.
TEST_F(SettingsTest, SeededRowIsAlreadyInSavedForm) {
  const TSalonSettings seeded = LoadSettings(db_);
  EXPECT_EQ(seeded.salon_name, "Tavora Salon: Barber & Spa");
  EXPECT_EQ(seeded.preset_type, "beauty_salon");
  EXPECT_EQ(seeded.default_commission_pct, 40);
  const std::string before = TableRows(db_, "settings");
  ASSERT_TRUE(SaveSettings(db_, seeded).ok);
  EXPECT_EQ(TableRows(db_, "settings"), before);
}

// A blank name is refused before the percentage is checked, so "" with 200 gets the name message.
// The allowed range is 0 to 100 inclusive. The changed tagline must not be written when the save
// is refused.
TEST_F(SettingsTest, RefusalsLeaveTheRowUnchanged) {
  struct Case {
    const char* name;
    double pct;
    const char* error;
  } cases[] = {
      {" \t\n ", 40, "Salon or Studio name cannot be empty."},
      {"", 200, "Salon or Studio name cannot be empty."},
      {"Kinyozi", 100.01, "Default stylist commission percentage must be between 0% and 100%."},
      {"Kinyozi", -0.5, "Default stylist commission percentage must be between 0% and 100%."},
  };
  const std::string before = TableRows(db_, "settings");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TSalonSettings s = LoadSettings(db_);
    s.salon_name = c.name;
    s.default_commission_pct = c.pct;
    s.tagline = "changed";
    const auto saved = SaveSettings(db_, s);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.error, c.error);
    EXPECT_EQ(TableRows(db_, "settings"), before);
  }
}

// The percentage is stored to two decimals (33.333 becomes 33.33). A blank or whitespace colour
// becomes "#db2777", and others are trimmed. The cases run in turn on the same row.
TEST_F(SettingsTest, StoredValues) {
  struct Case {
    double pct;
    const char* color;
    double stored_pct;
    const char* stored_color;
  } cases[] = {
      {0, "", 0, "#db2777"},
      {100, "  #be123c \n", 100, "#be123c"},
      {33.333, " \t ", 33.33, "#db2777"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pct);
    TSalonSettings s = LoadSettings(db_);
    s.default_commission_pct = c.pct;
    s.brand_color = c.color;
    ASSERT_TRUE(SaveSettings(db_, s).ok);
    const TSalonSettings loaded = LoadSettings(db_);
    EXPECT_EQ(loaded.default_commission_pct, c.stored_pct);
    EXPECT_EQ(loaded.brand_color, c.stored_color);
  }
}

// Only the ends of each text are trimmed, so the \r\n inside the footer stays. The logo text is
// stored exactly as sent, spaces included.
TEST_F(SettingsTest, TextsAreTrimmedButTheLogoIsKeptAsSent) {
  TSalonSettings s = LoadSettings(db_);
  s.salon_name = "  Kinyozi \"Bora\" \\ Caf\xC3\xA9 \xF0\x9F\x92\x88\n";
  s.preset_type = " anything ";
  s.receipt_footer = "\tAsante!\r\nKaribu tena ";
  s.logo_data_uri = " data:image/png;base64,AAAA\n";
  ASSERT_TRUE(SaveSettings(db_, s).ok);
  const TSalonSettings loaded = LoadSettings(db_);
  EXPECT_EQ(loaded.salon_name, "Kinyozi \"Bora\" \\ Caf\xC3\xA9 \xF0\x9F\x92\x88");
  EXPECT_EQ(loaded.preset_type, "anything");
  EXPECT_EQ(loaded.receipt_footer, "Asante!\r\nKaribu tena");
  EXPECT_EQ(loaded.logo_data_uri, " data:image/png;base64,AAAA\n");
}

// The key is matched after trimming and regardless of case. An empty or unknown key selects
// beauty_salon. The nine preset fields change, while the name, address, footer and logo set
// beforehand must be left alone.
TEST(ApplyPresetTest, KeySelectsTheColumnAndOnlyNineFieldsChange) {
  struct Case {
    const char* key;
    const char* preset;
    const char* tagline;
    const char* chair;
    const char* staff;
    double pct;
    const char* color;
    const char* sign1;
    const char* sign2;
    const char* sign3;
  } cases[] = {
      {" BarberShop ", "barbershop", "Executive Fades, Hot-Towel Shaves & Men's Grooming Lounge",
       "Barber Chair", "Barber", 45, "#be123c", "Master Barber", "Front Desk Cashier",
       "Barbershop Manager"},
      {"NAIL_SPA_STUDIO", "nail_spa_studio",
       "Gel Nails, Spa Pedicures, Facials & Wellness Massage Studio", "Spa Room / Nail Station",
       "Therapist / Nail Tech", 35, "#9d174d", "Senior Therapist", "Spa Receptionist",
       "Studio Director"},
      {"spa", "beauty_salon", "Hair Styling, Braiding, Barbering, Nails & Spa Treatments",
       "Styling Chair", "Stylist / Barber", 40, "#db2777", "Lead Stylist", "Front Desk Cashier",
       "Salon Manager"},
      {"", "beauty_salon", "Hair Styling, Braiding, Barbering, Nails & Spa Treatments",
       "Styling Chair", "Stylist / Barber", 40, "#db2777", "Lead Stylist", "Front Desk Cashier",
       "Salon Manager"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TSalonSettings s;
    s.salon_name = "Kinyozi";
    s.address_line = "Moi Avenue";
    s.receipt_footer = "Asante";
    s.logo_data_uri = "data:image/png;base64,AAAA";
    ApplyPreset(c.key, s);
    EXPECT_EQ(s.preset_type, c.preset);
    EXPECT_EQ(s.tagline, c.tagline);
    EXPECT_EQ(s.chair_label, c.chair);
    EXPECT_EQ(s.staff_label, c.staff);
    EXPECT_EQ(s.default_commission_pct, c.pct);
    EXPECT_EQ(s.brand_color, c.color);
    EXPECT_EQ(s.sign1_title, c.sign1);
    EXPECT_EQ(s.sign2_title, c.sign2);
    EXPECT_EQ(s.sign3_title, c.sign3);
    EXPECT_EQ(s.salon_name, "Kinyozi");
    EXPECT_EQ(s.address_line, "Moi Avenue");
    EXPECT_EQ(s.receipt_footer, "Asante");
    EXPECT_EQ(s.logo_data_uri, "data:image/png;base64,AAAA");
  }
}

}  // namespace
}  // namespace tavora
