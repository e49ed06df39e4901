// Conformance of the token and account calls: the process token's groups and copies, the
// account name, IsUserAnAdmin, the console user through WMI and the account's privilege.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/Accounts.h"
#include "platform/Security.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

constexpr std::u16string_view kEveryone = u"S-1-1-0";
constexpr std::u16string_view kAdministrators = u"S-1-5-32-544";

bool HasGroup(const std::vector<port::TokenGroup>& groups, std::u16string_view sid) {
  for (const auto& group : groups)
    if (EqualsIgnoringCase(group.sid, sid)) return true;
  return false;
}

std::vector<std::u16string> Sids(const std::vector<port::TokenGroup>& groups) {
  std::vector<std::u16string> sids;
  for (const auto& group : groups) sids.push_back(group.sid);
  return sids;
}

// The account this process runs as, DOMAIN and name.
std::pair<std::u16string, std::u16string> OwnAccount() {
  const auto name = Target().port->accounts.GetUserNameExW(port::kNameSamCompatible, 512);
  if (!name.ok()) return {};
  const auto at = name.value.find(u'\\');
  if (at == std::u16string::npos) return {};
  return {name.value.substr(0, at), name.value.substr(at + 1)};
}

TEST(AccountsConformance, ProcessTokenGroups) {
  Port& port = *Target().port;
  const auto token = port.security.OpenProcessToken(port::kCurrentProcess, port::kTokenRead);
  ASSERT_TRUE(token.ok()) << token.error;
  const auto groups = port.security.GetTokenGroups(token.value);
  EXPECT_TRUE(port.system.CloseHandle(token.value).ok());
  ASSERT_TRUE(groups.ok()) << groups.error;
  EXPECT_TRUE(HasGroup(groups.value, kEveryone));
  // The simulated process runs as the machine's administrator, elevated. Wine's token always
  // holds Administrators, enabled (besides Windows' usual groups it lists LOCAL S-1-2-0, a
  // domain-users group S-1-5-21-0-0-0-513 and a logon SID S-1-5-5-0-0); on Windows the group
  // depends on the account that runs the tests.
  if (Target().simulated || Target().wine) {
    EXPECT_TRUE(HasGroup(groups.value, kAdministrators));
  }
}

TEST(AccountsConformance, DuplicatedTokenHasTheSameGroups) {
  Port& port = *Target().port;
  const auto token = port.security.OpenProcessToken(port::kCurrentProcess,
                                                    port::kTokenDuplicate | port::kTokenQuery);
  ASSERT_TRUE(token.ok()) << token.error;
  const auto copy = port.security.DuplicateTokenEx(
      token.value, port::kTokenQuery, port::kSecurityImpersonation, port::kTokenImpersonation);
  ASSERT_TRUE(copy.ok()) << copy.error;
  const auto original = port.security.GetTokenGroups(token.value);
  const auto copied = port.security.GetTokenGroups(copy.value);
  ASSERT_TRUE(original.ok() && copied.ok());
  EXPECT_EQ(Sids(original.value), Sids(copied.value));
  EXPECT_TRUE(port.system.CloseHandle(copy.value).ok());
  EXPECT_TRUE(port.system.CloseHandle(token.value).ok());

  // A token opened without TOKEN_DUPLICATE cannot be copied.
  const auto queryOnly = port.security.OpenProcessToken(port::kCurrentProcess, port::kTokenQuery);
  ASSERT_TRUE(queryOnly.ok());
  const auto refused = port.security.DuplicateTokenEx(
      queryOnly.value, port::kTokenQuery, port::kSecurityImpersonation, port::kTokenImpersonation);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.error, winerr::kAccessDenied);
  EXPECT_TRUE(port.system.CloseHandle(queryOnly.value).ok());
}

TEST(AccountsConformance, UserNameInSamCompatibleForm) {
  port::Accounts& accounts = Target().port->accounts;
  const auto name = accounts.GetUserNameExW(port::kNameSamCompatible, 512);
  ASSERT_TRUE(name.ok()) << name.error;
  const auto [domain, user] = OwnAccount();
  EXPECT_FALSE(domain.empty()) << ToUtf8(name.value);
  EXPECT_FALSE(user.empty()) << ToUtf8(name.value);
  EXPECT_EQ(user.find(u'\\'), std::u16string::npos) << ToUtf8(name.value);

  // The buffer must hold the name and its NUL.
  const auto size = static_cast<std::uint32_t>(name.value.size());
  const auto small = accounts.GetUserNameExW(port::kNameSamCompatible, size);
  EXPECT_FALSE(small.ok());
  EXPECT_EQ(small.error, port::kErrorMoreData);
  const auto exact = accounts.GetUserNameExW(port::kNameSamCompatible, size + 1);
  ASSERT_TRUE(exact.ok()) << exact.error;
  EXPECT_EQ(exact.value, name.value);
}

TEST(AccountsConformance, IsUserAnAdmin) {
  const auto admin = Target().port->accounts.IsUserAnAdmin();
  ASSERT_TRUE(admin.ok()) << admin.error;
  // Wine has no User Account Control and answers true always; the simulated process is an
  // elevated administrator's.
  if (Target().simulated || Target().wine) {
    EXPECT_TRUE(admin.value);
  }
}

TEST(AccountsConformance, ConsoleUserThroughWmi) {
  const auto names = Target().port->accounts.QueryComputerSystemUserNames();
  ASSERT_TRUE(names.ok()) << std::hex << names.error;
  ASSERT_EQ(names.value.size(), 1u);  // one computer
  // The tests run as the user at the console (under Wine: the one user there is); on Windows
  // they may run in a service's session instead.
  if (Target().simulated || Target().wine) {
    const auto name = Target().port->accounts.GetUserNameExW(port::kNameSamCompatible, 512);
    ASSERT_TRUE(name.ok());
    ASSERT_TRUE(names.value[0].has_value());
    EXPECT_TRUE(EqualsIgnoringCase(*names.value[0], name.value))
        << ToUtf8(*names.value[0]) << " / " << ToUtf8(name.value);
  }
}

TEST(AccountsConformance, AccountPrivilege) {
  port::Accounts& accounts = Target().port->accounts;
  const auto [domain, user] = OwnAccount();
  ASSERT_FALSE(user.empty());
  const auto unknown = accounts.NetUserGetInfoPrivilege(domain, u"qoz-no-such-user");
  EXPECT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error, port::kNerrUserNotFound);

  const auto own = accounts.NetUserGetInfoPrivilege(domain, user);
  if (Target().wine) {
    // Wine's netapi32 does not implement level 2 of NetUserGetInfo: NERR_InternalError.
    EXPECT_FALSE(own.ok());
    EXPECT_EQ(own.error, 2140u);
  } else {
    ASSERT_TRUE(own.ok()) << own.error;
    EXPECT_TRUE(own.value == port::kUserPrivUser || own.value == port::kUserPrivAdmin) << own.value;
    if (Target().simulated) {
      EXPECT_EQ(own.value, port::kUserPrivAdmin);
    }
  }

  // A server that does not exist: ERROR_BAD_NETPATH; Wine answers NERR_InvalidComputer.
  const auto away = accounts.NetUserGetInfoPrivilege(u"QOZ-NO-SUCH-DOMAIN", user);
  EXPECT_FALSE(away.ok());
  if (Target().wine) {
    EXPECT_EQ(away.error, 2351u);
  } else if (Target().simulated) {
    EXPECT_EQ(away.error, port::kErrorBadNetPath);
  }
}

}  // namespace
}  // namespace qoz::testing
