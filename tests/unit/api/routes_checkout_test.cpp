/*
 * Checks how checkout bodies become sale lines. A non-empty services or products array wins over
 * the flat members; otherwise the flat members give at most one line.
 */
#include "api/routes_checkout.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(CheckoutRouteInputsTest, ServiceLinesFromArrayOrFlatMembers) {
  // The expected fields are service id, quantity, custom name and price. In arrays, serviceId
  // beats id and customPriceKES beats priceKES. A non-object element gives an all-zero line, and a
  // text priceKES gives price 0. An empty array falls back to the flat members. A custom name
  // needs a numeric price and must not be blank.
  struct Case {
    const char* body;
    std::vector<TSaleServiceInput> expected;
  } cases[] = {
      {R"({"serviceId":2})", {{2, 1, "", 0}}},
      {R"({"services":[],"serviceId":2,"serviceQty":3})", {{2, 3, "", 0}}},
      {R"({"services":[{"id":4,"serviceId":5,"qty":2,"priceKES":450,"customPriceKES":400},7,
          {"customName":"Braids","priceKES":"900"}],"serviceId":9})",
       {{5, 2, "", 400}, {0, 0, "", 0}, {0, 1, "Braids", 0}}},
      {R"({"serviceName":"Henna","customServiceName":"Beard Oil Massage",
          "serviceAmountKES":300})",
       {{0, 1, "Beard Oil Massage", 300}}},
      {R"({"customServiceName":"Henna","customServicePriceKES":"300"})", {}},
      {R"({"customServiceName":"  ","customServicePriceKES":300})", {}},
      {R"({"serviceId":0})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    TSvcInputDynArray lines = ReadServiceInputs(Json::parse(c.body));
    ASSERT_EQ(lines.size(), c.expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].service_id, c.expected[i].service_id);
      EXPECT_EQ(lines[i].quantity, c.expected[i].quantity);
      EXPECT_EQ(lines[i].custom_name, c.expected[i].custom_name);
      EXPECT_EQ(lines[i].price, c.expected[i].price);
    }
  }
}

TEST(CheckoutRouteInputsTest, ProductLinesFromArrayOrFlatMembers) {
  // The pairs are product id and quantity. A text productQty is read, but a text productId gives
  // no line. An array element with no qty gets quantity 1, and a non-object element gives {0, 0}.
  struct Case {
    const char* body;
    std::vector<std::pair<int, double>> expected;
  } cases[] = {
      {R"({"productId":3})", {{3, 1}}},
      {R"({"productId":3,"productQty":"2"})", {{3, 2}}},
      {R"({"productId":0,"productQty":2})", {}},
      {R"({"productId":"3"})", {}},
      {R"({"products":[{"id":4,"productId":6,"qty":2},"x",{"id":8}],"productId":3})",
       {{6, 2}, {0, 0}, {8, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    TProdInputDynArray lines = ReadProductInputs(Json::parse(c.body));
    std::vector<std::pair<int, double>> got;
    for (const auto& line : lines) got.emplace_back(line.product_id, line.quantity);
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
}  // namespace tavora
