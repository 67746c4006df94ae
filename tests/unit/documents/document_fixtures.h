// Small in-memory records shared by the document tests.
#pragma once

#include <string>

#include "store/records.h"

namespace tavora::testing {

// The ampersands in the name and tagline test escaping on the page, and the footer holds
// multi-byte text.
inline TSalonSettings SampleSettings() {
  TSalonSettings s;
  s.salon_name = "Kinyozi Deluxe: Barber & Spa";
  s.tagline = "Fades, Braids & Spa";
  s.address_line = "Moi Avenue, Nairobi";
  s.phone_email = "+254 711 222 333";
  s.kra_pin = "PIN: P051234567X";
  s.mpesa_info = "M-Pesa Till: 123456";
  s.staff_label = "Barber";
  s.receipt_footer = "Asante sana \xE2\x80\x94 karibu tena!";
  s.brand_color = "#be123c";
  s.sign1_title = "Master Barber";
  s.sign2_title = "Front Desk Cashier";
  s.sign3_title = "Barbershop Manager";
  return s;
}

// A split-paid sale with one service and one retail line; the client's name has 22 letters but
// 27 bytes.
inline TSalonSaleRecord SampleSale() {
  TSalonSaleRecord sale;
  sale.id = 7;
  sale.receipt_no = "SLN-2025-0007";
  sale.sale_date = "2025-03-07";
  sale.created_at = "2025-03-07 14:05:09";
  // Split into three literals so that a hex escape does not take in the letter that follows it as
  // more hex digits.
  sale.client_name =
      "Ren\xC3\xA9"
      "e Zo\xC3\xAB M\xC3\xBCller-W\xC3\xA9"
      "ber";
  sale.client_phone = "+254722000111";
  sale.stylist_name = "Otieno";
  sale.service_name = "Skin Fade";
  sale.service_amount_kes = 800;
  sale.product_name = "Argan Oil";
  sale.product_qty = 2;
  sale.product_amount_kes = 1500;
  // 800 service + 1,500 retail = 2,300. The commission 360 is 45% of the 800 service amount.
  sale.total_amount_kes = 2300;
  sale.commission_pct = 45;
  sale.commission_kes = 360;
  sale.payment_method = "Split (M-Pesa + Cash)";
  // 1,300 by M-Pesa + 1,100 cash = 2,400 against the 2,300 total, which leaves the 100 change.
  sale.mpesa_amount_kes = 1300;
  sale.cash_amount_kes = 1100;
  sale.mpesa_ref = "QK7H2B9XYZ";
  sale.change_given_kes = 100;
  // The retail item has quantity 2 at 750, and the receipt shows it as 2 × KES 750.00 = KES
  // 1,500.00.
  sale.items = {{"service", 3, "FADE", "Skin Fade", "Barbering", 1, 800, 800},
                {"product", 5, "OIL01", "Argan Oil", "Oils & Serums", 2, 750, 1500}};
  return sale;
}

inline TCommissionPayoutRecord SamplePayout() {
  TCommissionPayoutRecord p;
  p.id = 3;
  p.voucher_no = "COM-2025-0003";
  p.payout_date = "2025-03-08";
  p.stylist_id = 1;
  p.stylist_name = "Otieno";
  p.amount_kes = 700;
  p.payment_method = "Cash";
  p.earned_snapshot_kes = 1200;
  p.paid_before_kes = 500;
  // 1,200 earned − 500 paid before − this 700 = the zero balance after.
  p.balance_after_kes = 0;
  // Notes made only of spaces.
  p.notes = "   ";
  p.created_at = "2025-03-08 09:15:00";
  return p;
}

}  // namespace tavora::testing
