/*
 * Checks that SealSecret output opens again with OpenSecret, that the key file lives under
 * XDG_CONFIG_HOME with owner-only access, and that plain, damaged or foreign values are handled.
 * The fixture points XDG_CONFIG_HOME at a temporary folder, so each test gets its own key.
 */
#include "platform/secret_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

class SecretBoxTest : public ::testing::Test {
 protected:
  testing::TTempAppFolder folder_;
  // Declared after folder_, so the folder exists before its path is used here.
  testing::TScopedEnv config_home_{"XDG_CONFIG_HOME", folder_.Path() + "cfg"};
};

TEST_F(SecretBoxTest, SealedValueOpensAndHidesThePlainText) {
  std::string sealed = SealSecret("sk_live_0123456789");
  EXPECT_TRUE(IsSealedSecret(sealed));
  EXPECT_EQ(sealed.find("sk_live"), std::string::npos);
  // Two seals of the same text must differ.
  EXPECT_NE(sealed, SealSecret("sk_live_0123456789"));  // fresh nonce each time
  EXPECT_EQ(OpenSecret(sealed), "sk_live_0123456789");
  EXPECT_EQ(OpenSecret(SealSecret("")), "");
}

TEST_F(SecretBoxTest, KeyFileIsPrivateToTheUser) {
  SealSecret("x");
  EXPECT_EQ(SecretKeyPath(), folder_.Path() + "cfg/tavora/secret.key");
  struct stat info {};
  ASSERT_EQ(stat(SecretKeyPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  // The key file holds 32 bytes and allows only owner read and write (0600).
  EXPECT_EQ(info.st_size, 32);
}

TEST_F(SecretBoxTest, PlainValuesPassAndDamagedOnesDoNotOpen) {
  EXPECT_EQ(OpenSecret("plain-key"), "plain-key");
  std::string sealed = SealSecret("secret");
  std::string tampered = sealed;
  // The swap always changes the character at index 20.
  tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
  EXPECT_EQ(OpenSecret(tampered), std::nullopt);
  EXPECT_EQ(OpenSecret("enc:v1:not base64!"), std::nullopt);
  // Another user's key cannot open it.
  testing::TScopedEnv other("XDG_CONFIG_HOME", folder_.Path() + "other");
  SealSecret("y");
  EXPECT_EQ(OpenSecret(sealed), std::nullopt);
}

}  // namespace
}  // namespace tavora
