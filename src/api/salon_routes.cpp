#include "api/salon_routes.h"

#include "api/routes_bookings.h"
#include "api/routes_catalogue.h"
#include "api/routes_checkout.h"
#include "api/routes_documents.h"
#include "api/routes_figures.h"
#include "api/routes_settings.h"
#include "api/state_snapshot.h"

namespace tavora {
namespace {

TSalonRouteTable BuildTable() {
  TSalonRouteTable table;
  // Each record area adds its routes here.
  AddSettingsRoutes(table);
  AddCatalogueRoutes(table);
  AddBookingRoutes(table);
  AddStateRoutes(table);
  AddCheckoutRoutes(table);
  AddDocumentRoutes(table);
  AddFigureRoutes(table);
  return table;
}

}  // namespace

const TSalonRouteTable& SalonRoutes() {
  static const TSalonRouteTable table = BuildTable();
  return table;
}

const TSalonRoute* FindSalonRoute(const std::string& method, const std::string& path) {
  for (const TSalonRoute& route : SalonRoutes())
    if (route.method == method && route.path == path) return &route;
  return nullptr;
}

}  // namespace tavora
