/*
 * Tests MspaceEndpoint's order of choice: a set TAVORA_MSPACE_URL wins over the stored
 * mspaceEndpoint, which wins over the built-in endpoint unless blank, and surrounding spaces and a
 * trailing slash or backslash are cut.
 */
#include "suite/messaging/mspace.h"

#include <gtest/gtest.h>

#include "suite/deployment.h"
#include "support/scoped_env.h"

namespace tavora {
namespace {

TEST(MspaceTest, EndpointPrefersEnvironmentThenSettings) {
  const TDeploymentSettings deployment;
  Json settings{{"mspaceEndpoint", " http://sms.local/send/ "}};
  {
    // nullopt unsets the variable for this block only.
    testing::TScopedEnv env("TAVORA_MSPACE_URL", std::nullopt);
    EXPECT_EQ(MspaceEndpoint(deployment, settings), "http://sms.local/send");
    Json blank{{"mspaceEndpoint", "  "}};
    EXPECT_EQ(MspaceEndpoint(deployment, blank), "https://api.mspace.example/smsapi/v2/sendtext");
  }
  testing::TScopedEnv env("TAVORA_MSPACE_URL", "http://127.0.0.1:5000/x\\");
  EXPECT_EQ(MspaceEndpoint(deployment, settings), "http://127.0.0.1:5000/x");
}

}  // namespace
}  // namespace tavora
