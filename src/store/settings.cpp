/*
 * Reads and writes the single settings row (id 1) and fills a settings record from one of three
 * business presets. ApplyPreset only changes a record in memory. SaveSettings then validates it,
 * trims the texts and writes every column with one UPDATE of row 1. LoadSettings hands back a
 * zeroed record when the row is absent, so callers always get a value.
 */
#include "store/settings.h"

#include "common/money.h"
#include "common/text.h"
#include "store/salon_db.h"
#include "store/table_maps.h"

namespace tavora {
namespace {

// These are the nine values a business type brings: its key, the tagline, the chair and staff
// labels, the commission, the brand colour and the three signature titles.
struct TPreset {
  const char* key;
  const char* tagline;
  const char* chair_label;
  const char* staff_label;
  double commission_pct;
  const char* brand_color;
  const char* sign1;
  const char* sign2;
  const char* sign3;
};

const TPreset kBarbershop = {"barbershop",
                             "Executive Fades, Hot-Towel Shaves & Men's Grooming Lounge",
                             "Barber Chair",
                             "Barber",
                             45,
                             "#be123c",
                             "Master Barber",
                             "Front Desk Cashier",
                             "Barbershop Manager"};

const TPreset kNailSpaStudio = {"nail_spa_studio",
                                "Gel Nails, Spa Pedicures, Facials & Wellness Massage Studio",
                                "Spa Room / Nail Station",
                                "Therapist / Nail Tech",
                                35,
                                "#9d174d",
                                "Senior Therapist",
                                "Spa Receptionist",
                                "Studio Director"};

// These values match the row written by the first-run seed, so a fresh installation already looks
// as if this preset had been applied.
const TPreset kBeautySalon = {"beauty_salon",
                              "Hair Styling, Braiding, Barbering, Nails & Spa Treatments",
                              "Styling Chair",
                              "Stylist / Barber",
                              40,
                              "#db2777",
                              "Lead Stylist",
                              "Front Desk Cashier",
                              "Salon Manager"};

// This is the same colour as the beauty_salon preset, used when a saved colour is blank after
// trimming.
const char* const kDefaultBrandColor = "#db2777";

}  // namespace

TSalonSettings LoadSettings(TSalonSpaDB& store) {
  TSalonSettings s;
  // Set explicitly, so a missing row reports a commission of 0.
  s.default_commission_pct = 0;
  SQLite::Statement q(store.Connection(), SelectSql(kSettingsTable, "WHERE id = 1;"));
  // With no row, the record stays as built above.
  if (q.executeStep()) ReadRow(q, kSettingsTable, s);
  return s;
}

TStoreResult<TSalonSettings> SaveSettings(TSalonSpaDB& store, const TSalonSettings& s) {
  using Result = TStoreResult<TSalonSettings>;
  // The name is checked after trimming, so a name of only spaces is refused.
  if (Trim(s.salon_name).empty()) return Result::Refused("Salon or Studio name cannot be empty.");
  // Both ends are allowed. The check runs on the unrounded value, so 100.004 is refused even
  // though it would round to 100.
  if (s.default_commission_pct < 0 || s.default_commission_pct > 100)
    return Result::Refused("Default stylist commission percentage must be between 0% and 100%.");

  TSalonSettings saved = s;
  for (std::string* text :
       {&saved.salon_name, &saved.preset_type, &saved.tagline, &saved.address_line,
        &saved.phone_email, &saved.kra_pin, &saved.mpesa_info, &saved.chair_label,
        &saved.staff_label, &saved.receipt_footer, &saved.brand_color, &saved.sign1_title,
        &saved.sign2_title, &saved.sign3_title})
    *text = Trim(*text);
  if (saved.brand_color.empty()) saved.brand_color = kDefaultBrandColor;
  // Rounding happens after validation, so 33.333 is stored as 33.33.
  saved.default_commission_pct = RoundMoney(s.default_commission_pct);

  TWriteTransaction tx(store);
  // The WHERE clause limits the write to row 1. Every listed column is overwritten, so callers
  // pass a complete record, usually one from LoadSettings.
  SQLite::Statement update(
      store.Connection(),
      UpdateSql(
          kSettingsTable,
          {"salon_name", "preset_type", "tagline", "address_line", "phone_email", "kra_pin",
           "mpesa_info", "default_commission_pct", "chair_label", "staff_label", "receipt_footer",
           "logo_data_uri", "brand_color", "sign1_title", "sign2_title", "sign3_title"},
          "id = 1"));
  BindRecord(update, kSettingsTable, saved);
  update.exec();
  tx.Commit();
  // The caller gets the record exactly as stored, trimmed and rounded.
  return Result::Done(std::move(saved));
}

void ApplyPreset(const std::string& key, TSalonSettings& s) {
  // The key is matched after trimming and lowercasing, so " Barbershop " selects the barbershop
  // preset.
  const std::string k = LowerAscii(Trim(key));
  // Any key that matches neither name, including an empty one, falls through to the beauty salon.
  const TPreset& p = k == kBarbershop.key      ? kBarbershop
                     : k == kNailSpaStudio.key ? kNailSpaStudio
                                               : kBeautySalon;
  // The canonical key is stored, so an unknown key is saved as "beauty_salon".
  s.preset_type = p.key;
  s.tagline = p.tagline;
  s.chair_label = p.chair_label;
  s.staff_label = p.staff_label;
  s.default_commission_pct = p.commission_pct;
  s.brand_color = p.brand_color;
  s.sign1_title = p.sign1;
  s.sign2_title = p.sign2;
  s.sign3_title = p.sign3;
}

}  // namespace tavora
