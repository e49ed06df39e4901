// Account rights through the local security policy, the group-policy refresh by Windows
// version, and the whole uninstall taking back an installer's grant of rights and access.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "core/SystemFolders.h"
#include "core/WindowsVersion.h"
#include "platform/sim/SimObjectSecurity.h"
#include "processes/AccountRights.h"
#include "tests/support/AclToolProgram.h"
#include "tests/support/Bed.h"

namespace qoz::testing {
namespace {

constexpr char16_t kLogon[] = u"SeServiceLogonRight";

std::set<std::u16string> RightsOf(sim::SimMachine& machine, const std::u16string& sid) {
  const auto it = machine.accountRights.find(sid);
  return it == machine.accountRights.end() ? std::set<std::u16string>{} : it->second;
}

TEST(AccountRights, AccountsByNameAndBySid) {
  ProcessBed bed;
  const std::u16string alice = bed.machine.AddUser(u"Alice", false);
  struct Case {
    const char16_t* account;
    std::u16string sid;
  };
  const Case cases[] = {
      {u"PC\\Alice", alice},    {u"Alice", alice}, {u"S-1-5-32-545", u"S-1-5-32-545"},
      {u"s-1-1-0", u"S-1-1-0"},  // Everyone, a group without a domain
      {alice.c_str(), alice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.account));
    EXPECT_TRUE(ChangeAccountRight(bed.run, true, c.account, kLogon));
    EXPECT_EQ(RightsOf(bed.machine, c.sid), std::set<std::u16string>{kLogon});
    EXPECT_TRUE(ChangeAccountRight(bed.run, false, c.account, kLogon));
    EXPECT_TRUE(RightsOf(bed.machine, c.sid).empty());
  }
}

TEST(AccountRights, WhatCannotBeChangedIsFalseAndChangesNothing) {
  ProcessBed bed;
  EXPECT_FALSE(ChangeAccountRight(bed.run, true, u"Nobody", kLogon));
  EXPECT_FALSE(ChangeAccountRight(bed.run, true, u"S-1-5-21-1-2-3-999", kLogon));  // no account
  EXPECT_FALSE(ChangeAccountRight(bed.run, true, u"S-1-x", kLogon));
  EXPECT_FALSE(ChangeAccountRight(bed.run, true, u"Users", u"NoSuchRight"));
  EXPECT_FALSE(ChangeAccountRight(bed.run, false, u"Users", kLogon));  // holds no rights
  bed.process.elevated = false;
  EXPECT_FALSE(ChangeAccountRight(bed.run, true, u"Users", kLogon));
  EXPECT_TRUE(bed.machine.accountRights.empty());
}

// The policy is opened on the machine's name; when GetComputerNameW fails, COMPUTERNAME names
// it.
TEST(AccountRights, ThePolicyOfTheMachineNamedByGetComputerNameOrComputerName) {
  ProcessBed bed;
  bed.machine.computerName = u"BUILD-07";
  EXPECT_EQ(LocalComputerName(bed.run), u"BUILD-07");
  (void)bed.process.port().system.SetEnvironmentVariableW(u"COMPUTERNAME", u"ELSEWHERE");
  bed.machine.Faults().Fail(sim::SimCall::GetComputerNameW, winerr::kGenFailure,
                            sim::SimFaults::kAlways);
  EXPECT_EQ(LocalComputerName(bed.run), u"ELSEWHERE");
  EXPECT_FALSE(ChangeAccountRight(bed.run, true, u"Users", kLogon));  // no such server
  (void)bed.process.port().system.SetEnvironmentVariableW(u"COMPUTERNAME", u"build-07");
  EXPECT_TRUE(ChangeAccountRight(bed.run, true, u"Users", kLogon));
}

TEST(AccountRights, RefreshPolicyExWhereWindowsHasIt) {
  struct Case {
    std::int32_t major, minor;
    std::int16_t servicePack;
    bool force;
    bool extended;
  };
  const Case cases[] = {
      {5, 0, 4, true, false},  // Windows 2000
      {5, 1, 0, true, true},   // XP
      {5, 2, 1, true, true},   // Server 2003
      {6, 0, 0, true, false},  // Vista without a service pack
      {6, 0, 1, true, true},  {6, 1, 0, true, true},
      {10, 0, 0, true, true}, {10, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    ProcessBed bed(sim::WindowsRelease::kXp);
    bed.run.windows.MajorVersion = c.major;
    bed.run.windows.MinorVersion = c.minor;
    bed.run.windows.ServicePackMajor = c.servicePack;
    EXPECT_TRUE(RefreshGroupPolicy(bed.run, true, c.force));
    EXPECT_TRUE(RefreshGroupPolicy(bed.run, false, c.force));
    ASSERT_EQ(bed.machine.policyRefreshes.size(), 2u);
    const auto& user = bed.machine.policyRefreshes[0];
    const auto& machine = bed.machine.policyRefreshes[1];
    EXPECT_FALSE(user.machinePolicy);
    EXPECT_TRUE(machine.machinePolicy);
    EXPECT_EQ(user.extended, c.extended) << c.major << "." << c.minor << " SP" << c.servicePack;
    EXPECT_EQ(user.options, c.extended ? port::kRefreshPolicyForce : 0u);
  }
  ProcessBed bed;
  bed.machine.Faults().Fail(sim::SimCall::RefreshPolicyEx, winerr::kProcNotFound);
  IdentifyWindows(bed.process.port().system, bed.run.windows);
  EXPECT_FALSE(RefreshGroupPolicy(bed.run, true, true));
}

TEST(AccountRights, TheStepChangesEachRecordThenRefreshesBothPolicies) {
  ProcessBed bed;
  ApplyRightsChanges(bed.run);
  EXPECT_TRUE(bed.machine.policyRefreshes.empty());
  bed.machine.accountRights[u"S-1-5-32-545"] = {kLogon, u"SeBatchLogonRight"};
  bed.run.definition.RightsChanges = {{u"Users", false, kLogon},
                                      {u"Nobody", true, kLogon},
                                      {u"S-1-5-19", true, u"SeBatchLogonRight"}};
  IdentifyWindows(bed.process.port().system, bed.run.windows);
  ApplyRightsChanges(bed.run);
  EXPECT_EQ(RightsOf(bed.machine, u"S-1-5-32-545"), std::set<std::u16string>{u"SeBatchLogonRight"});
  EXPECT_EQ(RightsOf(bed.machine, u"S-1-5-19"), std::set<std::u16string>{u"SeBatchLogonRight"});
  ASSERT_EQ(bed.machine.policyRefreshes.size(), 2u);
  EXPECT_FALSE(bed.machine.policyRefreshes[0].machinePolicy);
  EXPECT_TRUE(bed.machine.policyRefreshes[1].machinePolicy);
}

// An installer granted a service account the right to log on as a service and let Users
// change its data folder and settings key; the uninstall takes both back, and the machine is
// as it was before the installation, its rights and security included.
TEST(AccountRights, AnUninstallTakesBackTheInstallersGrants) {
  Bed bed;
  bed.InstallFile(u"C:\\Program Files\\Sample\\sample.exe");
  bed.InstallKey(u"HKLM\\SOFTWARE\\Sample");
  bed.machine.Files().MakeFolders(u"C:\\ProgramData\\Sample");
  const sim::SimSnapshot beforeGrants = bed.machine.Snapshot();
  const auto rightsBefore = bed.machine.accountRights;
  // The installer's grants, made by the same tool.
  sim::SimProcess& installer = bed.machine.CreateProcess(u"C:\\Setup\\setup.exe", u"setup.exe");
  installer.is64BitImage = true;
  Port& port = installer.port();
  acltool::AclToolPort tool{port.security, port.files, port.registry, port.system};
  for (const char16_t* grant :
       {u"t -on C:\\ProgramData\\Sample -ot file -actn ace -ace \"n:Users;p:change\"",
        u"t -on HKLM\\SOFTWARE\\Sample -ot reg -actn ace -ace \"n:S-1-5-32-545;s:y;p:full\""})
    ASSERT_EQ(acltool::RunAclToolCommandLine(tool, grant).exitCode, 0);
  ASSERT_TRUE(port.policy.LsaAddAccountRights(u"", u"S-1-5-20", kLogon).ok());

  bed.Define(DefinitionBuilder()
                 .Info(u"NAME:Sample")
                 .File(u"C:\\Program Files\\Sample\\sample.exe")
                 .Misc(u"ACLCUSTOMLINE:-on \"C:\\ProgramData\\Sample\" -ot file -actn ace "
                       u"-ace \"n:S-1-5-32-545;s:y;m:revoke\" -ignoreerr -silent")
                 .Misc(u"ACLCUSTOMLINE:-on \"HKLM\\SOFTWARE\\Sample\" -ot reg -actn trustee "
                       u"-trst \"n1:S-1-5-32-545;s1:y;ta:remtrst;w:dacl\" -silent")
                 .Misc(u"MODIFYRIGHTS:S-1-5-20<TYPE>REMOVE<RIGHT>SeServiceLogonRight"));
  const Outcome run = bed.Run(bed.DefinitionPath() + u" /SILENT");
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(AclToolProcesses(bed.machine).size(), 2u);
  for (sim::SimProcess* process : AclToolProcesses(bed.machine))
    EXPECT_EQ(process->exitCode(), 0u) << ToUtf8(AclToolRunOf(*process)->result.err);
  EXPECT_EQ(bed.machine.accountRights, rightsBefore);
  EXPECT_FALSE(bed.machine.policyRefreshes.empty());
  // The program file is gone; the data folder and the key (which the definition does not
  // delete) have the security they had before the grants. The working copy in the temporary
  // folder waits for the restart.
  std::string left;
  for (const auto& difference : sim::Diff(beforeGrants, run.after))
    if (!Contains(difference.path, u"\\Temp\\qozun-")) left += difference.Text() + "\n";
  EXPECT_EQ(left, "removed file C:\\Program Files\\Sample\\sample.exe\n") << run.Changes();
}

}  // namespace
}  // namespace qoz::testing
