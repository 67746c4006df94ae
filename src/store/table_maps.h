// The column map of every table (see column_map.h): columns in table order, the record member
// each fills, and the member's JSON name where the state snapshot publishes it.
#pragma once

#include "store/column_map.h"
#include "store/records.h"

namespace tavora {

// The single settings row (id 1); id itself is not a member.
inline constexpr TColumn<TSalonSettings> kSettingsColumns[] = {
    {"salon_name", "salonName", &TSalonSettings::salon_name},
    {"preset_type", "presetType", &TSalonSettings::preset_type},
    {"tagline", "tagline", &TSalonSettings::tagline},
    {"address_line", "addressLine", &TSalonSettings::address_line},
    {"phone_email", "phoneEmail", &TSalonSettings::phone_email},
    {"kra_pin", "kraPin", &TSalonSettings::kra_pin},
    {"mpesa_info", "mpesaInfo", &TSalonSettings::mpesa_info},
    {"default_commission_pct", "defaultCommissionPct", &TSalonSettings::default_commission_pct},
    {"chair_label", "chairLabel", &TSalonSettings::chair_label},
    {"staff_label", "staffLabel", &TSalonSettings::staff_label},
    {"receipt_footer", "receiptFooter", &TSalonSettings::receipt_footer},
    {"logo_data_uri", "logoDataURI", &TSalonSettings::logo_data_uri},
    {"brand_color", "brandColor", &TSalonSettings::brand_color},
    {"sign1_title", "sign1Title", &TSalonSettings::sign1_title},
    {"sign2_title", "sign2Title", &TSalonSettings::sign2_title},
    {"sign3_title", "sign3Title", &TSalonSettings::sign3_title},
};
inline constexpr TTableMap<TSalonSettings> kSettingsTable{"settings", kSettingsColumns};

// The last five are the stylist's figures, computed by the store from sales and payouts.
inline constexpr TColumn<TStylistRecord> kStylistColumns[] = {
    {"id", "id", &TStylistRecord::id},
    {"stylist_name", "stylistName", &TStylistRecord::stylist_name},
    {"phone", "phone", &TStylistRecord::phone},
    {"specialty", "specialty", &TStylistRecord::specialty},
    {"chair_no", "chairNo", &TStylistRecord::chair_no},
    {"commission_pct", "commissionPct", &TStylistRecord::commission_pct},
    {"active", "active", &TStylistRecord::active},
    {"created_at", nullptr, &TStylistRecord::created_at},
    {nullptr, "salesCount", &TStylistRecord::sales_count},
    {nullptr, "serviceRevenueKES", &TStylistRecord::service_revenue_kes},
    {nullptr, "earnedCommissionKES", &TStylistRecord::earned_commission_kes},
    {nullptr, "paidCommissionKES", &TStylistRecord::paid_commission_kes},
    {nullptr, "balanceDueKES", &TStylistRecord::balance_due_kes},
};
inline constexpr TTableMap<TStylistRecord> kStylistTable{"stylists", kStylistColumns};

inline constexpr TColumn<TServiceRecord> kServiceColumns[] = {
    {"id", "id", &TServiceRecord::id},
    {"service_code", "serviceCode", &TServiceRecord::service_code},
    {"service_name", "serviceName", &TServiceRecord::service_name},
    {"category", "category", &TServiceRecord::category},
    {"price_kes", "priceKES", &TServiceRecord::price_kes},
    {"duration_mins", "durationMins", &TServiceRecord::duration_mins},
    {"active", "active", &TServiceRecord::active},
    {"created_at", nullptr, &TServiceRecord::created_at},
};
inline constexpr TTableMap<TServiceRecord> kServiceTable{"services", kServiceColumns};

inline constexpr TColumn<TProductRecord> kProductColumns[] = {
    {"id", "id", &TProductRecord::id},
    {"sku", "sku", &TProductRecord::sku},
    {"product_name", "productName", &TProductRecord::product_name},
    {"category", "category", &TProductRecord::category},
    {"buying_cost_kes", "buyingCostKES", &TProductRecord::buying_cost_kes},
    {"selling_price_kes", "sellingPriceKES", &TProductRecord::selling_price_kes},
    {"stock_qty", "stockQty", &TProductRecord::stock_qty},
    {"reorder_level", "reorderLevel", &TProductRecord::reorder_level},
    {"sold_qty", "soldQty", &TProductRecord::sold_qty},
    {"created_at", nullptr, &TProductRecord::created_at},
};
inline constexpr TTableMap<TProductRecord> kProductTable{"products", kProductColumns};

inline constexpr TColumn<TBookingRecord> kBookingColumns[] = {
    {"id", "id", &TBookingRecord::id},
    {"booking_no", "bookingNo", &TBookingRecord::booking_no},
    {"client_name", "clientName", &TBookingRecord::client_name},
    {"client_phone", "clientPhone", &TBookingRecord::client_phone},
    {"stylist_id", "stylistId", &TBookingRecord::stylist_id},
    {"stylist_name", "stylistName", &TBookingRecord::stylist_name},
    {"service_id", "serviceId", &TBookingRecord::service_id},
    {"service_name", "serviceName", &TBookingRecord::service_name},
    {"service_price_kes", "servicePriceKES", &TBookingRecord::service_price_kes},
    {"booking_date", "bookingDate", &TBookingRecord::booking_date},
    {"booking_time", "bookingTime", &TBookingRecord::booking_time},
    {"chair_station", "chairStation", &TBookingRecord::chair_station},
    {"notes", "notes", &TBookingRecord::notes},
    {"status", "status", &TBookingRecord::status},
    {"sale_receipt_no", "saleReceiptNo", &TBookingRecord::sale_receipt_no},
    {"created_at", nullptr, &TBookingRecord::created_at},
};
inline constexpr TTableMap<TBookingRecord> kBookingTable{"bookings", kBookingColumns};

// The line items, the booking, service and product ids and the notes stay out of the snapshot
// (the receipt route gives the whole sale).
inline constexpr TColumn<TSalonSaleRecord> kSaleColumns[] = {
    {"id", "id", &TSalonSaleRecord::id},
    {"receipt_no", "receiptNo", &TSalonSaleRecord::receipt_no},
    {"sale_date", "saleDate", &TSalonSaleRecord::sale_date},
    {"client_name", "clientName", &TSalonSaleRecord::client_name},
    {"client_phone", "clientPhone", &TSalonSaleRecord::client_phone},
    {"stylist_id", "stylistId", &TSalonSaleRecord::stylist_id},
    {"stylist_name", "stylistName", &TSalonSaleRecord::stylist_name},
    {"booking_id", nullptr, &TSalonSaleRecord::booking_id},
    {"service_id", nullptr, &TSalonSaleRecord::service_id},
    {"service_name", "serviceName", &TSalonSaleRecord::service_name},
    {"service_category", "serviceCategory", &TSalonSaleRecord::service_category},
    {"service_amount_kes", "serviceAmountKES", &TSalonSaleRecord::service_amount_kes},
    {"product_id", nullptr, &TSalonSaleRecord::product_id},
    {"product_name", "productName", &TSalonSaleRecord::product_name},
    {"product_qty", "productQty", &TSalonSaleRecord::product_qty},
    {"product_amount_kes", "productAmountKES", &TSalonSaleRecord::product_amount_kes},
    {"items_json", nullptr, &TSalonSaleRecord::items_json},
    {"total_amount_kes", "totalAmountKES", &TSalonSaleRecord::total_amount_kes},
    {"commission_pct", "commissionPct", &TSalonSaleRecord::commission_pct},
    {"commission_kes", "commissionKES", &TSalonSaleRecord::commission_kes},
    {"payment_method", "paymentMethod", &TSalonSaleRecord::payment_method},
    {"mpesa_amount_kes", "mpesaAmountKES", &TSalonSaleRecord::mpesa_amount_kes},
    {"cash_amount_kes", "cashAmountKES", &TSalonSaleRecord::cash_amount_kes},
    {"card_amount_kes", "cardAmountKES", &TSalonSaleRecord::card_amount_kes},
    {"mpesa_ref", "mpesaRef", &TSalonSaleRecord::mpesa_ref},
    {"change_given_kes", "changeGivenKES", &TSalonSaleRecord::change_given_kes},
    {"notes", nullptr, &TSalonSaleRecord::notes},
    {"created_at", "createdAt", &TSalonSaleRecord::created_at},
};
inline constexpr TTableMap<TSalonSaleRecord> kSaleTable{"sales", kSaleColumns};

inline constexpr TColumn<TCommissionPayoutRecord> kPayoutColumns[] = {
    {"id", "id", &TCommissionPayoutRecord::id},
    {"voucher_no", "voucherNo", &TCommissionPayoutRecord::voucher_no},
    {"payout_date", "payoutDate", &TCommissionPayoutRecord::payout_date},
    {"stylist_id", "stylistId", &TCommissionPayoutRecord::stylist_id},
    {"stylist_name", "stylistName", &TCommissionPayoutRecord::stylist_name},
    {"amount_kes", "amountKES", &TCommissionPayoutRecord::amount_kes},
    {"payment_method", "paymentMethod", &TCommissionPayoutRecord::payment_method},
    {"payment_ref", "paymentRef", &TCommissionPayoutRecord::payment_ref},
    {"earned_snapshot_kes", nullptr, &TCommissionPayoutRecord::earned_snapshot_kes},
    {"paid_before_kes", nullptr, &TCommissionPayoutRecord::paid_before_kes},
    {"balance_after_kes", "balanceAfterKES", &TCommissionPayoutRecord::balance_after_kes},
    {"notes", "notes", &TCommissionPayoutRecord::notes},
    {"created_at", "createdAt", &TCommissionPayoutRecord::created_at},
};
inline constexpr TTableMap<TCommissionPayoutRecord> kPayoutTable{"commission_payouts",
                                                                 kPayoutColumns};

}  // namespace tavora
