// Conformance of the object-security and account calls, and of the ACL tool working through
// them: SID strings and account lookups, an ACE set and revoked on a folder and on a registry
// key, an owner set, a DACL protected, a listing; the machine's name and the account rights
// of the local security policy.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/ScopedHandles.h"
#include "files/AdminOnlyFolders.h"
#include "platform/Port.h"
#include "tests/conformance/Target.h"
#include "tools/acltool/AclTool.h"

namespace qoz::testing {
namespace {

constexpr char16_t kUsers[] = u"S-1-5-32-545";
constexpr char16_t kAdministrators[] = u"S-1-5-32-544";

acltool::ToolRun Tool(const std::u16string& arguments) {
  Port& port = *Target().port;
  acltool::AclToolPort tool{port.security, port.files, port.registry, port.system};
  return acltool::RunAclToolCommandLine(tool, u"qozacl.exe " + arguments);
}

// The object's explicit entries of the trustee.
std::vector<port::Ace> ExplicitOf(const std::u16string& name, int type, const std::u16string& sid) {
  const auto read =
      Target().port->security.GetNamedSecurityInfoW(name, type, port::kDaclSecurityInformation);
  EXPECT_TRUE(read.ok()) << read.error;
  std::vector<port::Ace> found;
  if (!read.ok() || !read.value.dacl) return found;
  for (const port::Ace& ace : *read.value.dacl)
    if (!ace.Inherited() && EqualsIgnoringCase(ace.sid, sid)) found.push_back(ace);
  return found;
}

// A folder below the scratch folder; one an earlier run left is used again.
std::u16string ScratchSubfolder(const std::u16string& name) {
  const std::u16string folder = Target().scratchFolder + u"\\" + name;
  const Status made = Target().port->files.CreateDirectoryW(folder);
  EXPECT_TRUE(made.ok() || made.error == winerr::kAlreadyExists) << made.error;
  return folder;
}

// Wine (8, Debian's build) takes a file's or folder's security descriptor through
// SetNamedSecurityInfoW and reports success, but keeps none of it: reading it back gives the
// descriptor Wine makes from the Unix mode bits (the prefix user as owner, SYSTEM and the
// user with full access, Everyone reading), whatever was written. On Wine the tool's file
// actions are therefore checked for their outcome only.
bool KeepsFileSecurity() { return !Target().wine; }

TEST(ObjectSecurityConformance, SidsAndAccounts) {
  port::Security& security = Target().port->security;
  const auto alias = security.ConvertStringSidToSidW(u"BA");
  ASSERT_TRUE(alias.ok()) << alias.error;
  EXPECT_EQ(alias.value, kAdministrators);
  EXPECT_EQ(security.ConvertStringSidToSidW(u"s-1-5-32-545").value, kUsers);
  EXPECT_FALSE(security.ConvertStringSidToSidW(u"S-1-x").ok());
  EXPECT_FALSE(security.ConvertStringSidToSidW(u"Users").ok());

  const auto users = security.LookupAccountSidW(kUsers);
  ASSERT_TRUE(users.ok()) << users.error;
  EXPECT_EQ(users.value.name, u"Users");
  EXPECT_EQ(users.value.domain, u"BUILTIN");
  const auto byName = security.LookupAccountNameW(u"Administrators");
  ASSERT_TRUE(byName.ok()) << byName.error;
  EXPECT_EQ(byName.value.sid, kAdministrators);
  EXPECT_EQ(security.LookupAccountNameW(u"BUILTIN\\Users").value.sid, kUsers);
  EXPECT_EQ(security.LookupAccountNameW(u"No Such Account 7f3e").error, port::secerr::kNoneMapped);
}

TEST(ObjectSecurityConformance, TheToolSetsAndRevokesAnAceOnAFolder) {
  const std::u16string folder = ScratchSubfolder(u"acl-ace");
  acltool::ToolRun run =
      Tool(u"-on \"" + folder + u"\" -ot file -actn ace -ace \"n:S-1-5-32-545;s:y;p:change\"");
  ASSERT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  if (KeepsFileSecurity()) {
    EXPECT_EQ(ExplicitOf(folder, port::kSeFileObject, kUsers),
              (std::vector<port::Ace>{{port::kAccessAllowedAceType, 0x3, 0x1301BF, kUsers}}));
  }

  run = Tool(u"-on \"" + folder + u"\" -ot file -actn ace -ace \"n:Users;m:revoke\" -silent");
  ASSERT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  EXPECT_TRUE(ExplicitOf(folder, port::kSeFileObject, kUsers).empty());

  // A missing object: exit code 5 and a message, or 0 with -ignoreerr.
  run = Tool(u"-on \"" + folder + u"\\missing\" -ot file -actn ace -ace \"n:Users;p:read\"");
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_TRUE(StartsWith(run.err, u"ERROR: "));
  EXPECT_EQ(Tool(u"-on \"" + folder +
                 u"\\missing\" -ot file -actn ace -ace \"n:Users;p:read\" "
                 u"-ignoreerr")
                .exitCode,
            0);
}

TEST(ObjectSecurityConformance, TheToolSetsAnOwnerProtectsADaclAndLists) {
  port::Security& security = Target().port->security;
  const std::u16string folder = ScratchSubfolder(u"acl-owner");

  acltool::ToolRun run =
      Tool(u"-on \"" + folder + u"\" -ot file -actn setowner -ownr \"n:S-1-5-32-544;s:y\"");
  ASSERT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  if (KeepsFileSecurity()) {
    EXPECT_EQ(
        security.GetNamedSecurityInfoW(folder, port::kSeFileObject, port::kOwnerSecurityInformation)
            .value.owner,
        kAdministrators);
  }

  run = Tool(u"-on \"" + folder +
             u"\" -ot file -actn ace -ace \"n:S-1-5-18;s:y;p:full\" "
             u"-actn setprot -op dacl:p_nc");
  ASSERT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  run = Tool(u"-on \"" + folder + u"\" -ot file -actn list -lst \"f:sddl;w:d,o\"");
  ASSERT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  EXPECT_TRUE(Contains(run.out, u"\\\\?\\" + folder + u"\",1,\"O:")) << ToUtf8(run.out);
  if (!KeepsFileSecurity()) return;
  EXPECT_TRUE(Contains(run.out, u"\",1,\"O:S-1-5-32-544D:P(A;OICI;0x1f01ff;;;S-1-5-18)\""))
      << ToUtf8(run.out);
  const auto read =
      security.GetNamedSecurityInfoW(folder, port::kSeFileObject, port::kDaclSecurityInformation);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_TRUE(read.value.daclProtected);
  ASSERT_TRUE(read.value.dacl.has_value());
  for (const port::Ace& ace : *read.value.dacl) EXPECT_FALSE(ace.Inherited()) << ToUtf8(ace.sid);
  EXPECT_EQ(*read.value.dacl,
            (std::vector<port::Ace>{{port::kAccessAllowedAceType, 0x3, 0x1F01FF, u"S-1-5-18"}}));

  // Inheritance back on, the own entry gone: the folder inherits again.
  run = Tool(u"-on \"" + folder + u"\" -ot file -actn clear -clr dacl -actn setprot -op dacl:np");
  ASSERT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  EXPECT_FALSE(
      security.GetNamedSecurityInfoW(folder, port::kSeFileObject, port::kDaclSecurityInformation)
          .value.daclProtected);
}

// A folder made Administrators' keeps its protected entries, and a file made inside inherits
// only those: what the in-use helper relies on. Wine keeps no file security and reports the
// prefix user, who runs the tests as an administrator, as owner with full access.
TEST(ObjectSecurityConformance, AFolderMadeAdministratorsOnlyStaysSo) {
  Port& port = *Target().port;
  RunContext run(port);
  const std::u16string folder = ScratchSubfolder(u"admin-only");
  EXPECT_TRUE(MakeAdminOnly(run, folder));
  EXPECT_TRUE(IsAdminOnly(run, folder));
  const std::u16string file = folder + u"\\list.dat";
  const auto made = port.files.CreateFileW(file, port::kGenericWrite, 0, port::kCreateAlways,
                                           port::kFileAttributeNormal);
  ASSERT_TRUE(made.ok()) << made.error;
  { const ScopedHandle closing(port.system, made.value); }
  EXPECT_TRUE(IsAdminOnly(run, file));
  EXPECT_TRUE(CanOpenForReading(run, file));
  if (!KeepsFileSecurity()) return;

  const auto read = port.security.GetNamedSecurityInfoW(
      folder, port::kSeFileObject,
      port::kOwnerSecurityInformation | port::kDaclSecurityInformation);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.value.owner, kAdministrators);
  EXPECT_TRUE(read.value.daclProtected);
  // Users given the right to add files: no longer only administrators'.
  port::SecurityDescriptor more = read.value;
  more.dacl->push_back({port::kAccessAllowedAceType, 0x3, 0x2, kUsers});
  ASSERT_TRUE(
      port.security
          .SetNamedSecurityInfoW(folder, port::kSeFileObject, port::kDaclSecurityInformation, more)
          .ok());
  EXPECT_FALSE(IsAdminOnly(run, folder));
}

TEST(ObjectSecurityConformance, TheToolSetsAndRevokesAnAceOnARegistryKey) {
  Port& port = *Target().port;
  const std::u16string subKey = u"Software\\QozAclConformance";
  const auto key = port.registry.RegCreateKeyExW(port::kHkeyCurrentUser, subKey, 0,
                                                 port::kKeyRead | port::kKeyWrite);
  ASSERT_TRUE(key.ok()) << key.error;
  (void)port.registry.RegCloseKey(key.value);
  const std::u16string name = u"CURRENT_USER\\" + subKey;

  acltool::ToolRun run =
      Tool(u"-on \"HKCU\\" + subKey + u"\" -ot reg -actn ace -ace \"n:Users;p:read\"");
  EXPECT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  EXPECT_EQ(ExplicitOf(name, port::kSeRegistryKey, kUsers),
            (std::vector<port::Ace>{{port::kAccessAllowedAceType, 0x2, 0x20019, kUsers}}));
  run = Tool(u"-on \"HKEY_CURRENT_USER\\" + subKey +
             u"\" -ot reg -actn trustee "
             u"-trst \"n1:S-1-5-32-545;s1:y;ta:remtrst;w:dacl\"");
  EXPECT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  EXPECT_TRUE(ExplicitOf(name, port::kSeRegistryKey, kUsers).empty());
  EXPECT_EQ(Tool(u"-on \"HKCU\\Software\\QozAclMissing\" -ot reg -actn ace -ace \"n:Users;p:read\"")
                .exitCode,
            5);
  EXPECT_TRUE(port.registry.RegDeleteKeyW(port::kHkeyCurrentUser, subKey).ok());
}

// The local security policy: rights added to an account can be read back and removed. Wine's
// LSA accepts the change but stores nothing (LsaAddAccountRights reports success only).
TEST(ObjectSecurityConformance, AccountRightsOfTheLocalPolicy) {
  port::LocalPolicy& policy = Target().port->policy;
  const auto name = policy.GetComputerNameW(512);
  ASSERT_TRUE(name.ok()) << name.error;
  EXPECT_FALSE(name.value.empty());
  const std::u16string networkService = u"S-1-5-20";
  const std::u16string right = u"SeBatchLogonRight";
  ASSERT_TRUE(policy.LsaAddAccountRights(name.value, networkService, right).ok());
  const auto held = policy.LsaEnumerateAccountRights(name.value, networkService);
  if (Target().wine) {
    const bool stored =
        held.ok() && std::find(held.value.begin(), held.value.end(), right) != held.value.end();
    EXPECT_FALSE(stored) << "Wine now stores account rights: cover them here";
  } else {
    ASSERT_TRUE(held.ok()) << held.error;
    EXPECT_NE(std::find(held.value.begin(), held.value.end(), right), held.value.end());
    EXPECT_TRUE(policy.LsaRemoveAccountRights(name.value, networkService, right).ok());
  }
}

}  // namespace
}  // namespace qoz::testing
