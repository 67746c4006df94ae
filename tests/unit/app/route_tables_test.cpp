// Every route row of every table declares the access it needs, and the pipeline runs its stages
// in the fixed order.
#include <gtest/gtest.h>

#include "api/salon_routes.h"
#include "app/request_pipeline.h"
#include "suite/suite_routes.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

TEST(RouteTablesTest, EveryRowDeclaresItsAccessNeed) {
  size_t rows = 0;
  for (const TSalonRoute& route : SalonRoutes()) {
    ++rows;
    EXPECT_NE(route.decl.need, TAccessNeed::Undeclared) << route.method << " " << route.path;
    EXPECT_EQ(DeclaredNeed(route.method, route.path), route.decl.need) << route.path;
  }
  for (const TSuiteRoute& route : SuiteRoutes()) {
    ++rows;
    EXPECT_NE(route.decl.need, TAccessNeed::Undeclared) << route.path;
    for (const std::string& method : route.methods)
      EXPECT_EQ(DeclaredNeed(method, route.path), route.decl.need) << method << " " << route.path;
  }
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(DeclaredNeed("GET", "/api/nothing"), std::nullopt);
  EXPECT_EQ(DeclaredNeed("GET", "/api/settings"), std::nullopt);  // the row is POST only
}

TEST(RouteTablesTest, PipelineStagesRunInTheirFixedOrder) {
  testing::TRunningServer server;
  EXPECT_EQ(server.Server().Pipeline().StageNames(),
            (std::vector<std::string>{"cross-site guard", "ui files", "access gate", "suite routes",
                                      "salon routes"}));
}

}  // namespace
}  // namespace tavora
