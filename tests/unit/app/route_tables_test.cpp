// The route table of the program: every row declares the access it needs and a body kind that
// fits its method, one row per method and path, and the pipeline runs its stages in the fixed
// order.
#include <gtest/gtest.h>

#include "app/request_pipeline.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

TEST(RouteTablesTest, EveryRowDeclaresItsNeedAndABodyKindThatFitsItsMethod) {
  testing::TRunningServer server;
  const TRouteIndex& routes = server.Server().Routes();
  ASSERT_GT(routes.Rows().size(), 0u);
  for (const TRoute& route : routes.Rows()) {
    SCOPED_TRACE(route.method + " " + route.path);
    EXPECT_NE(route.decl.need, TAccessNeed::Undeclared);
    EXPECT_TRUE(route.handler);
    EXPECT_EQ(routes.Find(route.method, route.path), &route);
    // A GET carries its token in the query; every other row reads a body, where the front end
    // sends the token, unless the row says its body is never read.
    if (route.method == "GET") EXPECT_EQ(route.body, TBodyKind::None);
    if (route.body == TBodyKind::Raw) EXPECT_TRUE(route.decl.body_sink);
  }
  EXPECT_EQ(routes.Find("GET", "/api/nothing"), nullptr);
  EXPECT_EQ(routes.Find("GET", "/api/settings"), nullptr);  // the row is POST only
  EXPECT_EQ(routes.Find("get", "/api/state"), nullptr);     // methods compare exactly
}

TEST(RouteTablesTest, TwoRowsForOneMethodAndPathAreRefused) {
  TRouteTable rows;
  for (int i = 0; i < 2; ++i)
    rows.push_back({"GET", "/api/twice", {TAccessNeed::Read}, TBodyKind::None, nullptr});
  EXPECT_THROW(TRouteIndex{std::move(rows)}, std::logic_error);
}

TEST(RouteTablesTest, PipelineStagesRunInTheirFixedOrder) {
  testing::TRunningServer server;
  EXPECT_EQ(server.Server().Pipeline().StageNames(),
            (std::vector<std::string>{"cross-site guard", "ui files", "routes"}));
}

}  // namespace
}  // namespace tavora
