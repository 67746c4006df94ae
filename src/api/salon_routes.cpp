/*
 * Builds the salon's part of the route table by asking each record area to append its rows,
 * starting with settings and ending with clients. The stage goes to every area, the caller only to
 * checkout, refunds and clients, and the events only to settings.
 */
#include "api/salon_routes.h"

#include "api/routes_bookings.h"
#include "api/routes_catalogue.h"
#include "api/routes_checkout.h"
#include "api/routes_clients.h"
#include "api/routes_documents.h"
#include "api/routes_figures.h"
#include "api/routes_queue.h"
#include "api/routes_refunds.h"
#include "api/routes_settings.h"
#include "api/state_snapshot.h"

namespace tavora {

void AddSalonRoutes(TRouteTable& table, TSalonStage& stage, const TCaller& caller,
                    TSalonEvents events) {
  // Each record area adds its rows here.
  AddSettingsRoutes(table, stage, std::move(events));
  AddCatalogueRoutes(table, stage);
  AddBookingRoutes(table, stage);
  AddQueueRoutes(table, stage);
  AddStateRoutes(table, stage);
  AddCheckoutRoutes(table, stage, caller);
  AddRefundRoutes(table, stage, caller);
  AddDocumentRoutes(table, stage);
  AddFigureRoutes(table, stage);
  AddClientRoutes(table, stage, caller);
}

}  // namespace tavora
