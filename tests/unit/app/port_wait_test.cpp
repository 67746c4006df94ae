/*
 * Checks that BoundServerUrl builds a loopback URL from the port the shared future holds, and uses
 * the fallback port when that value is zero.
 */
#include "app/port_wait.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(PortWaitTest, UrlNamesTheBoundPortOrTheFallback) {
  std::promise<uint16_t> bound;
  bound.set_value(19023);
  EXPECT_EQ(BoundServerUrl(bound.get_future().share(), 19022), "http://127.0.0.1:19023/");
  std::promise<uint16_t> none;
  none.set_value(0);
  EXPECT_EQ(BoundServerUrl(none.get_future().share(), 19022), "http://127.0.0.1:19022/");
}

}  // namespace
}  // namespace tavora
