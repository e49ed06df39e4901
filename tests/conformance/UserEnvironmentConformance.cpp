// A user's environment read through a token, the profile folder of the calling account, and
// enabling a privilege of the process's own token.
#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Security.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

class UserEnvironmentConformance : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto token = port().security.OpenProcessToken(
        port::kCurrentProcess, port::kTokenQuery | port::kTokenImpersonate | port::kTokenDuplicate);
    ASSERT_TRUE(token.ok()) << token.error;
    token_ = token.value;
  }
  void TearDown() override {
    if (token_ != 0) {
      EXPECT_TRUE(port().system.CloseHandle(token_).ok());
    }
  }
  static Port& port() { return *Target().port; }
  Handle token_ = 0;
};

TEST_F(UserEnvironmentConformance, ExpandsTheTokenUsersVariables) {
  const auto profile = port().folders.SHGetSpecialFolderLocation(port::kCsidlProfile);
  ASSERT_TRUE(profile.ok()) << profile.error;
  EXPECT_FALSE(profile.value.empty());

  const auto expanded =
      port().security.ExpandEnvironmentStringsForUserW(token_, u"[%USERPROFILE%]", 32000);
  ASSERT_TRUE(expanded.ok()) << expanded.error;
  EXPECT_EQ(expanded.value, u"[" + profile.value + u"]");

  // A variable the user does not have stays as written; so does a lone percent sign.
  const auto unset = port().security.ExpandEnvironmentStringsForUserW(
      token_, u"%QOZ_NO_SUCH_VARIABLE% 100%", 32000);
  ASSERT_TRUE(unset.ok()) << unset.error;
  EXPECT_EQ(unset.value, u"%QOZ_NO_SUCH_VARIABLE% 100%");
}

TEST_F(UserEnvironmentConformance, AResultThatDoesNotFitFails) {
  const auto small = port().security.ExpandEnvironmentStringsForUserW(token_, u"%USERPROFILE%", 4);
  if (Target().wine) {
    // Wine differs from Windows: the call succeeds and hands back at most what fits.
    EXPECT_LE(small.value.size(), 4u);
    return;
  }
  EXPECT_FALSE(small.ok());
  EXPECT_EQ(small.error, winerr::kInsufficientBuffer);
}

// The accounts the suite runs as hold the shutdown privilege (as a workstation's standard users
// do); a name that no privilege has fails at the lookup.
TEST(TokenPrivilegeConformance, EnablesAHeldPrivilegeAndRefusesAnUnknownName) {
  port::Security& security = Target().port->security;
  EXPECT_TRUE(security.EnableTokenPrivilege("SeShutdownPrivilege").ok());
  EXPECT_EQ(security.EnableTokenPrivilege("SeNoSuchPrivilege").error,
            port::fileerr::kNoSuchPrivilege);
}

}  // namespace
}  // namespace qoz::testing
