#include "store/settings.h"

#include "common/money.h"
#include "common/text.h"
#include "store/salon_db.h"

namespace tavora {
namespace {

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

const TPreset kBeautySalon = {"beauty_salon",
                              "Hair Styling, Braiding, Barbering, Nails & Spa Treatments",
                              "Styling Chair",
                              "Stylist / Barber",
                              40,
                              "#db2777",
                              "Lead Stylist",
                              "Front Desk Cashier",
                              "Salon Manager"};

const char* const kDefaultBrandColor = "#db2777";

}  // namespace

TSalonSettings LoadSettings(TSalonSpaDB& store) {
  TSalonSettings s;
  s.default_commission_pct = 0;
  SQLite::Statement q(store.Connection(), "SELECT * FROM settings WHERE id = 1;");
  if (!q.executeStep()) return s;
  s.salon_name = q.getColumn("salon_name").getString();
  s.preset_type = q.getColumn("preset_type").getString();
  s.tagline = q.getColumn("tagline").getString();
  s.address_line = q.getColumn("address_line").getString();
  s.phone_email = q.getColumn("phone_email").getString();
  s.kra_pin = q.getColumn("kra_pin").getString();
  s.mpesa_info = q.getColumn("mpesa_info").getString();
  s.default_commission_pct = q.getColumn("default_commission_pct").getDouble();
  s.chair_label = q.getColumn("chair_label").getString();
  s.staff_label = q.getColumn("staff_label").getString();
  s.receipt_footer = q.getColumn("receipt_footer").getString();
  s.logo_data_uri = q.getColumn("logo_data_uri").getString();
  s.brand_color = q.getColumn("brand_color").getString();
  s.sign1_title = q.getColumn("sign1_title").getString();
  s.sign2_title = q.getColumn("sign2_title").getString();
  s.sign3_title = q.getColumn("sign3_title").getString();
  return s;
}

TStoreResult<TSalonSettings> SaveSettings(TSalonSpaDB& store, const TSalonSettings& s) {
  using Result = TStoreResult<TSalonSettings>;
  if (Trim(s.salon_name).empty()) return Result::Refused("Salon or Studio name cannot be empty.");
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
  saved.default_commission_pct = RoundMoney(s.default_commission_pct);

  TWriteTransaction tx(store);
  SQLite::Statement update(
      store.Connection(),
      "UPDATE settings SET   salon_name = :sn, preset_type = :pt, tagline = :tg, "
      "address_line = :ad, phone_email = :pe,   kra_pin = :kp, mpesa_info = :mp, "
      "default_commission_pct = :dc, chair_label = :cl,   staff_label = :sl, "
      "receipt_footer = :rf, logo_data_uri = :lg, brand_color = :bc,   sign1_title = :s1, "
      "sign2_title = :s2, sign3_title = :s3 WHERE id = 1;");
  update.bind(":sn", saved.salon_name);
  update.bind(":pt", saved.preset_type);
  update.bind(":tg", saved.tagline);
  update.bind(":ad", saved.address_line);
  update.bind(":pe", saved.phone_email);
  update.bind(":kp", saved.kra_pin);
  update.bind(":mp", saved.mpesa_info);
  update.bind(":dc", saved.default_commission_pct);
  update.bind(":cl", saved.chair_label);
  update.bind(":sl", saved.staff_label);
  update.bind(":rf", saved.receipt_footer);
  update.bind(":lg", saved.logo_data_uri);
  update.bind(":bc", saved.brand_color);
  update.bind(":s1", saved.sign1_title);
  update.bind(":s2", saved.sign2_title);
  update.bind(":s3", saved.sign3_title);
  update.exec();
  tx.Commit();
  return Result::Done(std::move(saved));
}

void ApplyPreset(const std::string& key, TSalonSettings& s) {
  const std::string k = LowerAscii(Trim(key));
  const TPreset& p = k == kBarbershop.key       ? kBarbershop
                     : k == kNailSpaStudio.key ? kNailSpaStudio
                                               : kBeautySalon;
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
