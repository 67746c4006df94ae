/*
 * Checks RefuseCrossSite, which turns away requests whose Host is not one of the machine's own
 * names or addresses, or whose Origin differs from that Host. A request passes when both headers
 * are absent, or when Host names loopback, a LAN address, localhost or the machine name passed in,
 * with a numeric port. If an Origin is present, it must use http with the same host and port. Each
 * refusal is a 403 with a fixed JSON error.
 */
#include "http/cross_site_guard.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(CrossSiteGuardTest, OnlyOwnHostsAndSameOriginPass) {
  struct {
    const char* host;    // nullptr: header absent
    const char* origin;  // nullptr: header absent
    bool refused;
  } cases[] = {
      {nullptr, nullptr, false},  // program calls without headers
      {"127.0.0.1:19022", nullptr, false},
      {"127.0.0.1:19022", "http://127.0.0.1:19022", false},
      {"192.168.1.40:19022", "http://192.168.1.40:19022", false},  // a phone on the LAN
      {"LocalHost:19022", "http://localhost:19022", false},
      {"Salon-PC:19022", "http://salon-pc:19022", false},  // the machine's own name
      {"[::1]:19022", "http://[::1]:19022", false},
      {"localhost", "http://localhost:80", false},
      {"evil.example:19022", nullptr, true},  // DNS rebinding
      {"127.0.0.1.evil.example", nullptr, true},
      {"127.0.0.1:19022", "http://evil.example", true},
      {"127.0.0.1:19022", "null", true},
      {"127.0.0.1:19022", "http://127.0.0.1:19023", true},
      {"127.0.0.1:19022", "https://127.0.0.1:19022", true},
      {"127.0.0.1:19022", "", true},
      {nullptr, "http://127.0.0.1:19022", true},
      {"127.0.0.1:port", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host ? c.host : "-") + " / " + (c.origin ? c.origin : "-"));
    TApiRequest request;
    if (c.host) request.headers.emplace("Host", c.host);
    if (c.origin) request.headers.emplace("Origin", c.origin);
    // The machine name is passed in capitals and matched without regard to case. A Host with no
    // port matches an Origin that carries the http default port 80.
    auto refused = RefuseCrossSite(request, "SALON-PC");
    ASSERT_EQ(refused.has_value(), c.refused);
    if (refused) {
      EXPECT_EQ(refused->status, 403);
      EXPECT_EQ(refused->body, R"({"ok":false,"error":"Cross-site request refused."})");
    }
  }
}

}  // namespace
}  // namespace tavora
