/*
 * Registers the write routes that save a stylist, a service or a retail product. Each handler
 * fills an input struct from the body with catalogue defaults, refuses overlong text, and calls
 * the store's save function. SavedIdReply then turns the TStoreResult<int> into ok with the saved
 * id under the kind's member name, or into a 400 carrying the store's error.
 */
#include "api/routes_catalogue.h"

#include <string>

#include "api/route_helpers.h"
#include "common/text.h"
#include "store/products.h"
#include "store/services.h"
#include "store/settings.h"
#include "store/stylists.h"
#include "store/working_hours.h"

namespace tavora {
namespace {

// {"ok":true,"<id_member>":<id>}, or the refusal.
TApiReply SavedIdReply(const TStoreResult<int>& saved, const char* id_member) {
  // The store's error text goes out unchanged as the 400 message.
  if (!saved.ok) return RefusalReply(saved.error);
  return SendJsonValue(Json{{"ok", true}, {id_member, saved.record}});
}

TApiReply SaveStylistRoute(TSalonRouteContext& context, const Json& body) {
  TStylistInput in;
  in.id = IntMemberOr(body, {"id"}, 0);
  in.name = TextMemberOr(body, {"stylistName", "name"}, "");
  in.phone = TextMemberOr(body, {"phone"}, "");
  in.specialty = TextMemberOr(body, {"specialty"}, "Hair & Beauty");
  in.chair = TextMemberOr(body, {"chairNo"}, "Chair 1");
  if (auto overlong = OverlongText({{"Stylist name", in.name, kMaxShortText},
                                    {"Phone", in.phone, kMaxShortText},
                                    {"Specialty", in.specialty, kMaxShortText},
                                    {"Chair", in.chair, kMaxShortText}}))
    return RefusalReply(*overlong);
  // workingHours is parsed only when the member exists. When it is absent, in.working_hours keeps
  // its default; when ReadWorkingHours refuses it, the save stops with that refusal's text.
  if (auto hours = body.find("workingHours"); hours != body.end()) {
    TWorkingHours read = ReadWorkingHours(*hours);
    if (read.refusal) return RefusalReply(*read.refusal);
    in.working_hours = std::move(read.text);
  }
  // The shop default is only read when the request leaves the rate out.
  const auto pct = JsonNumber(body, "commissionPct");
  // A commissionPct of 0 is kept as sent; one that JsonNumber does not read as a number falls back
  // to the shop default the same as an absent one.
  in.commission_pct = pct ? *pct : LoadSettings(context.store).default_commission_pct;
  return SavedIdReply(SaveStylist(context.store, in), "stylistId");
}

TApiReply SaveServiceRoute(TSalonRouteContext& context, const Json& body) {
  TServiceInput in;
  in.id = IntMemberOr(body, {"id"}, 0);
  in.code = TextMemberOr(body, {"serviceCode", "code"}, "");
  in.name = TextMemberOr(body, {"serviceName", "name"}, "");
  in.category = TextMemberOr(body, {"category"}, "Hair Styling");
  // With neither price member the price is 0, and SaveService alone judges it.
  in.price = NumberMemberOr(body, {"priceKES", "price"}, 0);
  in.duration_mins = IntMemberOr(body, {"durationMins"}, 45);
  if (auto overlong = OverlongText({{"Service code", in.code, kMaxShortText},
                                    {"Service name", in.name, kMaxShortText},
                                    {"Category", in.category, kMaxShortText}}))
    return RefusalReply(*overlong);
  return SavedIdReply(SaveService(context.store, in), "serviceId");
}

TApiReply SaveProductRoute(TSalonRouteContext& context, const Json& body) {
  TProductInput in;
  in.id = IntMemberOr(body, {"id", "productId"}, 0);
  in.code = TextMemberOr(body, {"sku", "code"}, "");
  in.name = TextMemberOr(body, {"productName", "name"}, "");
  in.category = TextMemberOr(body, {"category"}, "Oils & Serums");
  in.buying_cost = NumberMemberOr(body, {"buyingCostKES"}, 0);
  // The selling price falls back to priceKES, the name the service route uses for its price.
  in.selling_price = NumberMemberOr(body, {"sellingPriceKES", "priceKES"}, 0);
  in.stock_qty = NumberMemberOr(body, {"stockQty"}, 0);
  in.reorder_level = NumberMemberOr(body, {"reorderLevel"}, 5);
  // addQty and stockQty are passed separately; how they combine is left to SaveProduct.
  in.add_qty = NumberMemberOr(body, {"addQty"}, 0);
  if (auto overlong = OverlongText({{"SKU", in.code, kMaxShortText},
                                    {"Product name", in.name, kMaxShortText},
                                    {"Category", in.category, kMaxShortText}}))
    return RefusalReply(*overlong);
  return SavedIdReply(SaveProduct(context.store, in), "productId");
}

}  // namespace

// All three saves need only Create access, whether or not the body carries an id.
void AddCatalogueRoutes(TRouteTable& table, TSalonStage& stage) {
  table.push_back(JsonPostRoute(stage, "/api/stylist", TAccessNeed::Create,
                                "Invalid stylist details.", SaveStylistRoute));
  table.push_back(JsonPostRoute(stage, "/api/service", TAccessNeed::Create,
                                "Invalid service details.", SaveServiceRoute));
  table.push_back(JsonPostRoute(stage, "/api/product", TAccessNeed::Create,
                                "Invalid retail product details.", SaveProductRoute));
}

}  // namespace tavora
