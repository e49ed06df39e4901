// The administrator and user checks on simulated machines: membership, elevation and User
// Account Control per release, the account name and its fallbacks, and the console user.
#include <gtest/gtest.h>

#include <functional>

#include "accounts/AdminChecks.h"
#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz {
namespace {

using sim::SimMachine;
using sim::SimProcess;
using sim::WindowsRelease;

// The policy key in the 64-bit and the 32-bit view of a 64-bit Windows.
const std::u16string kPolicy64 =
    u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
// The same policy key as stored in the Wow6432Node view.
const std::u16string kPolicy32 =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// A machine with one qozun process of the default account and its run context, the Windows
// version read as the program reads it at start.
struct AccountBed {
  // 64-bit Windows from Vista on, 32-bit before.
  explicit AccountBed(WindowsRelease release = WindowsRelease::k10)
      : machine(release, release >= WindowsRelease::kVista) {}
  SimMachine machine;
  SimProcess* process = nullptr;
  // The run context is built from the process's port, so it can exist only after Start creates the
  // process.
  std::unique_ptr<RunContext> run;

  // Start makes Program Files before the process exists and sets it as the folder the checks
  // probe. Tests change the user's administrator flag before Start and change elevation, faults
  // and registry after it, so those changes do not reach IdentifyWindows.
  RunContext& Start() {
    machine.Files().MakeFolders(u"C:\\Program Files");
    process = &machine.CreateProcess(u"C:\\Tools\\qozun.exe", u"qozun.exe");
    run = std::make_unique<RunContext>(process->port());
    IdentifyWindows(run->port.system, run->windows);
    run->folders.ProgramFilesFolder = u"C:\\Program Files";
    return *run;
  }
};

TEST(AdminChecks, AccountAndElevationMatrix) {
  // The two state columns are integer results; the table shows, for example, AdminTokenState 2
  // wherever IsUserAnAdmin is missing, and UacAdminState -1 on releases before Vista.
  struct Case {
    const char* name;
    WindowsRelease release;
    bool administrator;
    bool elevated;
    std::function<void(SimMachine&)> setUp;
    bool isAdministrator;
    int adminTokenState;
    int uacAdminState;
  };
  const auto none = [](SimMachine&) {};
  // IsUserAnAdmin fails with proc-not-found on every call, as on a system whose shell has no such
  // export.
  const auto noShellExport = [](SimMachine& m) {
    m.Faults().Fail(sim::SimCall::IsUserAnAdmin, winerr::kProcNotFound, sim::SimFaults::kAlways);
  };
  // Clearing the subkeys of Policies in both views removes the System policy key altogether.
  const auto noPolicyKey = [](SimMachine& m) {
    m.RegistryTree()
        .Find(u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies")
        ->subkeys.clear();
    m.RegistryTree()
        .Find(u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Policies")
        ->subkeys.clear();
  };
  const Case cases[] = {
      {"administrator, filtered token under UAC", WindowsRelease::k10, true, false, none, true, 0,
       3},
      {"administrator, elevated under UAC", WindowsRelease::k10, true, true, none, true, 1, 4},
      {"standard user under UAC", WindowsRelease::k11, false, true, none, false, 0, 3},
      {"administrator, UAC switched off", WindowsRelease::k7, true, false,
       [](SimMachine& m) { m.SetUserAccountControl(false); }, true, 1, 1},
      {"standard user, UAC switched off", WindowsRelease::kVista, false, false,
       [](SimMachine& m) { m.SetUserAccountControl(false); }, false, 0, 0},
      {"Windows XP: no UAC", WindowsRelease::kXp, true, false, none, true, 1, -1},
      {"Windows XP, standard user", WindowsRelease::kXp, false, true, none, false, 0, -1},
      {"Windows 2000", WindowsRelease::k2000, true, true, none, true, 1, -1},
      {"Windows NT 4: no IsUserAnAdmin export", WindowsRelease::kNt4, true, true, none, true, 2,
       -1},
      {"no policy key, no export, Program Files writable", WindowsRelease::k10, true, false,
       [&](SimMachine& m) {
         noPolicyKey(m);
         noShellExport(m);
       },
       true, 2, 7},
      {"no policy key, no export, Program Files not writable", WindowsRelease::k10, true, false,
       [&](SimMachine& m) {
         noPolicyKey(m);
         noShellExport(m);
         // Both directory and file creation are denied, so the Program Files probe cannot write:
         // that gives -1 without the policy key but 5 with UAC on.
         m.Faults().Fail(sim::SimCall::CreateDirectoryW, winerr::kAccessDenied,
                         sim::SimFaults::kAlways);
         m.Faults().Fail(sim::SimCall::CreateFileW, winerr::kAccessDenied, sim::SimFaults::kAlways);
       },
       true, 2, -1},
      {"UAC on, no export, Program Files writable", WindowsRelease::k8, true, false, noShellExport,
       true, 2, 4},
      {"UAC on, no export, Program Files not writable", WindowsRelease::k8, true, false,
       [&](SimMachine& m) {
         noShellExport(m);
         m.Faults().Fail(sim::SimCall::CreateDirectoryW, winerr::kAccessDenied,
                         sim::SimFaults::kAlways);
         m.Faults().Fail(sim::SimCall::CreateFileW, winerr::kAccessDenied, sim::SimFaults::kAlways);
       },
       true, 2, 5},
      {"policy key without EnableLUA", WindowsRelease::k10, false, false,
       [](SimMachine& m) {
         // The key stays but without any value, so EnableLUA is missing; that case gives 6.
         for (const auto& key : {kPolicy64, kPolicy32}) m.RegistryTree().Find(key)->values.clear();
       },
       false, 0, 6},
      {"EnableLUA written as text \"0\"", WindowsRelease::k10, true, true,
       [](SimMachine& m) {
         // EnableLUA stored as the text "0" counts as UAC off, with the same states as UAC
         // switched off on Windows 7.
         for (const auto& key : {kPolicy64, kPolicy32})
           m.RegistryTree().SetString(key, u"EnableLUA", u"0");
       },
       true, 1, 1},
      {"token groups cannot be read", WindowsRelease::k10, true, true,
       [](SimMachine& m) {
         // With the token groups unreadable IsAdministrator says no, while the token and UAC
         // states still come out as 1 and 4.
         m.Faults().Fail(sim::SimCall::GetTokenInformation, winerr::kAccessDenied);
       },
       false, 1, 4},
      {"token cannot be opened", WindowsRelease::k10, true, true,
       [](SimMachine& m) {
         m.Faults().Fail(sim::SimCall::OpenProcessToken, winerr::kAccessDenied);
       },
       false, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountBed bed(c.release);
    // The default account's administrator flag is set before Start, which creates the process for
    // that account.
    bed.machine.FindUser(bed.machine.defaultUserSid)->administrator = c.administrator;
    RunContext& run = bed.Start();
    bed.process->elevated = c.elevated;
    c.setUp(bed.machine);
    // The handle count is taken before the checks so that a token handle left open would show up.
    const std::size_t handles = bed.process->HandleCount();
    EXPECT_EQ(IsAdministrator(run), c.isAdministrator);
    EXPECT_EQ(bed.process->HandleCount(), handles) << "the token handle is closed";
    EXPECT_EQ(AdminTokenState(run.port), c.adminTokenState);
    EXPECT_EQ(UacAdminState(run), c.uacAdminState);
    // The probe of Program Files leaves nothing behind.
    EXPECT_TRUE(bed.machine.Files().Find(u"C:\\Program Files")->children.empty());
  }
}

TEST(AdminChecks, PolicyIsReadInTheUninstallEntrysView) {
  // A 32-bit installation reads the 32-bit view, a 64-bit one the 64-bit view; the policy
  // differs between them here only to show which one was read.
  for (const int bitness64Mode : {0, 1}) {
    // Only the 32-bit view has EnableLUA set to 0, so the result shows which view was read: 1 for
    // Bitness64Mode 0, 4 for 1.
    SCOPED_TRACE(bitness64Mode);
    AccountBed bed;
    RunContext& run = bed.Start();
    bed.machine.RegistryTree().SetDword(kPolicy32, u"EnableLUA", 0);
    run.definition.Bitness64Mode = static_cast<std::int16_t>(bitness64Mode);
    bed.process->elevated = true;
    EXPECT_EQ(UacAdminState(run), bitness64Mode == 0 ? 1 : 4);
    // UacAdminState also switches the run's current registry view to the one it read.
    EXPECT_EQ(run.registry.CurrentRegView.bitness, bitness64Mode == 0 ? 32 : 64);
  }
}

TEST(AdminChecks, CurrentUserAccountAndItsFallbacks) {
  struct Case {
    const char* name;
    std::function<void(SimMachine&, SimProcess&)> setUp;
    std::u16string expected;
  };
  // Failing GetUserNameExW with none-mapped makes IsAdministrator fall back on USERDOMAIN and
  // USERNAME.
  const auto failName = [](SimMachine& m) {
    m.Faults().Fail(sim::SimCall::GetUserNameExW, port::kErrorNoneMapped);
  };
  const Case cases[] = {
      {"local account", [](SimMachine&, SimProcess&) {}, u"PC\\User"},
      {"local account of a renamed machine",
       [](SimMachine& m, SimProcess&) { m.computerName = u"DESK-7"; }, u"DESK-7\\User"},
      {"domain account",
       [](SimMachine& m, SimProcess& p) { p.userSid = m.AddUser(u"alice", false, u"CORP"); },
       u"CORP\\alice"},
      {"the thread impersonates another account",
       [](SimMachine& m, SimProcess& p) { p.impersonatedSid = m.AddUser(u"bob"); }, u"PC\\bob"},
      {"a name of 511 characters fits the buffer",
       [](SimMachine& m, SimProcess& p) { p.userSid = m.AddUser(std::u16string(508, u'n')); },
       u"PC\\" + std::u16string(508, u'n')},
      {"a name of 512 characters does not: the environment",
       [](SimMachine& m, SimProcess& p) {
         p.userSid = m.AddUser(std::u16string(509, u'n'));
         p.environment[u"USERDOMAIN"] = {u"USERDOMAIN", u"HOME"};
         p.environment[u"USERNAME"] = {u"USERNAME", u"n"};
       },
       u"HOME\\n"},
      {"an account the machine does not know: the environment",
       [](SimMachine&, SimProcess& p) { p.userSid = u"S-1-5-21-9-9-9-500"; }, u"PC\\User"},
      {"the call fails: the environment", [&](SimMachine& m, SimProcess&) { failName(m); },
       u"PC\\User"},
      {"the call fails and USERDOMAIN is missing: unknown",
       [&](SimMachine& m, SimProcess& p) {
         failName(m);
         p.environment.erase(u"USERDOMAIN");
       },
       u""},
      {"the call fails and USERNAME is empty: unknown",
       [&](SimMachine& m, SimProcess& p) {
         failName(m);
         p.environment[u"USERNAME"] = {u"USERNAME", u""};
       },
       u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountBed bed;
    RunContext& run = bed.Start();
    // A stale value is set first, so each case proves the check overwrites it, down to the empty
    // string when the name is unknown.
    run.accounts.CurrentUserAccount = u"stale\\value";
    c.setUp(bed.machine, *bed.process);
    // IsAdministrator is called only for the account name it stores; its result is not checked
    // here.
    IsAdministrator(run);
    EXPECT_EQ(ToUtf8(run.accounts.CurrentUserAccount), ToUtf8(c.expected));
  }
}

TEST(AdminChecks, ConsoleUser) {
  struct Case {
    const char* name;
    std::function<void(SimMachine&)> setUp;
    bool wmiAsked;
    std::u16string consoleUserName;
    int consoleUserIsAdmin;
  };
  // Console admin states in this table: 1 for an administrator, 0 for a standard user, 2 when the
  // account cannot be checked, including a name with three parts, a domain that cannot be reached,
  // an unknown account in a reachable domain, a name without a domain, no console user and an
  // account database that does not answer.
  const Case cases[] = {
      {"the administrator at the console", [](SimMachine&) {}, true, u"PC\\User", 1},
      {"a standard user at the console",
       [](SimMachine& m) { m.consoleUserSid = m.AddUser(u"bob"); }, true, u"PC\\bob", 0},
      {"WMI names the machine twice",
       [](SimMachine& m) {
         m.AddUser(u"user1", true);
         m.wmiUserNameOverride = u"PC\\PC\\user1";
       },
       true, u"PC\\user1", 1},
      {"the repeated name differs in case only",
       [](SimMachine& m) {
         m.AddUser(u"user1");
         m.wmiUserNameOverride = u"pc\\PC\\user1";
       },
       true, u"PC\\user1", 0},
      {"three parts, the first two different: kept",
       [](SimMachine& m) { m.wmiUserNameOverride = u"PC\\HOME\\user1"; }, true, u"PC\\HOME\\user1",
       2},
      {"the name is cut at its NUL",
       [](SimMachine& m) {
         m.AddUser(u"user1", true);
         // The string is built with an explicit length of 16, so it really holds the NUL and the
         // text after it.
         m.wmiUserNameOverride = std::u16string(u"PC\\PC\\user1\0junk", 16);
       },
       true, u"PC\\user1", 1},
      {"a domain user whose domain cannot be reached",
       [](SimMachine& m) { m.consoleUserSid = m.AddUser(u"user1", true, u"CORP"); }, true,
       u"CORP\\user1", 2},
      {"a domain administrator, the domain reachable",
       [](SimMachine& m) {
         m.consoleUserSid = m.AddUser(u"user1", true, u"CORP");
         m.reachableDomains = {u"corp"};
       },
       true, u"CORP\\user1", 1},
      {"the domain reachable, the account unknown there",
       [](SimMachine& m) {
         m.AddUser(u"user1", true);  // a local account of that name does not answer for CORP
         m.reachableDomains = {u"CORP"};
         m.wmiUserNameOverride = u"CORP\\user1";
       },
       true, u"CORP\\user1", 2},
      {"a name without a domain", [](SimMachine& m) { m.wmiUserNameOverride = u"User"; }, true,
       u"User", 2},
      {"nobody logged on at the console", [](SimMachine& m) { m.consoleUserSid.clear(); }, true,
       u"", 2},
      {"no session attached to the console",
       [](SimMachine& m) { m.consoleSessionId = port::kNoConsoleSession; }, true, u"", 2},
      {"WMI does not answer", [](SimMachine& m) { m.wmiAnswers = false; }, false, u"", 2},
      {"the account database cannot be asked",
       [](SimMachine& m) { m.Faults().Fail(sim::SimCall::NetUserGetInfo, 1722); }, true,
       u"PC\\User", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountBed bed;
    RunContext& run = bed.Start();
    // A stale console name is set so that the cases prove FindConsoleUserName clears or replaces
    // it.
    run.accounts.ConsoleUserName = u"stale\\value";
    c.setUp(bed.machine);
    // FindConsoleUserName returns whether WMI answered; the name it finds is stored in the run's
    // accounts.
    EXPECT_EQ(FindConsoleUserName(run), c.wmiAsked);
    EXPECT_EQ(ToUtf8(run.accounts.ConsoleUserName), ToUtf8(c.consoleUserName));
    EXPECT_EQ(ConsoleUserIsAdmin(run), c.consoleUserIsAdmin);
  }
}

TEST(AdminChecks, ConsoleUserBeforeWmi) {
  // Windows NT 4 has no WMI moniker: unknown, not a failure of the run.
  AccountBed bed(WindowsRelease::kNt4);
  RunContext& run = bed.Start();
  // With no WMI moniker on Windows NT 4 the lookup reports false and leaves the name empty, while
  // the admin state is 2.
  EXPECT_FALSE(FindConsoleUserName(run));
  EXPECT_EQ(run.accounts.ConsoleUserName, u"");
  EXPECT_EQ(ConsoleUserIsAdmin(run), 2);
}

}  // namespace
}  // namespace qoz
