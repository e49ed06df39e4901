// The process list on the simulated machine: the listing by Windows version and bitness, the
// limits, marking by path and by setup name, and termination with its re-check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/WindowsVersion.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "processes/MarkedProcesses.h"
#include "processes/ProcessListing.h"

namespace qoz {
namespace {

using sim::SimMachine;
using sim::SimProcess;
using sim::WindowsRelease;

// The uninstaller's own image path. The shell and agent images serve as a shell program and
// another account's program in the listing cases.
constexpr char16_t kOwnImage[] = u"C:\\Program Files\\App\\qozun.exe";
constexpr char16_t kShellImage[] = u"C:\\Windows\\explorer.exe";
constexpr char16_t kOtherImage[] = u"C:\\Tools\\agent.exe";

// A machine with the uninstaller running in it (a 32-bit program), and its run context.
struct Uninstaller {
  SimMachine machine;
  SimProcess* self = nullptr;
  // Held by pointer because RunContext is built from self's port, which exists only after the
  // constructor body has created the process.
  std::unique_ptr<RunContext> run;

  Uninstaller(WindowsRelease release, bool is64Bit) : machine(release, is64Bit) {
    self = &machine.CreateProcess(kOwnImage, kOwnImage);
    run = std::make_unique<RunContext>(self->port());
    // Fills run->windows, which the process-list calls use to decide how to list and mark on this
    // release.
    IdentifyWindows(self->port().system, run->windows);
  }

  // The image path is also used as the command line.
  SimProcess& Start(const std::u16string& image) { return machine.CreateProcess(image, image); }

  // A process of another account.
  SimProcess& StartForOther(const std::u16string& image) {
    SimProcess& process = Start(image);
    // The new user's SID makes this process another account's. The listing reaches such a process
    // only with SeDebugPrivilege, or with limited access from Vista on.
    process.userSid = machine.AddUser(u"Other");
    return process;
  }

  // Looks at the uninstaller's own enabled privileges. The tests use it to check that the
  // privilege is off again after each call.
  bool DebugEnabled() const { return self->enabledPrivileges.count("SeDebugPrivilege") != 0; }

  // Pairs of image text and process-ID text in list order, so comparing them also checks the
  // order.
  std::vector<std::pair<std::string, std::string>> Listed() const {
    std::vector<std::pair<std::string, std::string>> listed;
    for (const ProcessListEntry& entry : run->processes.ProcessList)
      listed.emplace_back(ToUtf8(entry.image), ToUtf8(entry.processId));
    return listed;
  }
};

// Decimal text, the form in which ProcessListEntry holds processId.
std::string Id(const SimProcess& process) { return std::to_string(process.pid()); }

TEST(TakeProcessList, ListingByVersionAndBitness) {
  // What each process is listed as; "-" for not listed.
  struct Case {
    const char* name;
    WindowsRelease release;
    bool is64Bit;
    bool namesOnly;
    const char* idle;
    const char* system;
    const char* own;
    const char* shell;  // a 64-bit program on 64-bit Windows
    const char* other;  // another account's program: needs SeDebugPrivilege
  };
  const Case cases[] = {
      // NT 4: enumeration without the privilege.
      {"NT4", WindowsRelease::kNt4, false, false, "-", "-", "C:\\Program Files\\App\\qozun.exe",
       "C:\\Windows\\explorer.exe", "-"},
      {"NT4 names", WindowsRelease::kNt4, false, true, "-", "-",
       "C:\\Program Files\\App\\qozun.exe", "C:\\Windows\\explorer.exe", "-"},
      // 2000: enumeration with the privilege.
      {"2000", WindowsRelease::k2000, false, true, "-", "-", "C:\\Program Files\\App\\qozun.exe",
       "C:\\Windows\\explorer.exe", "C:\\Tools\\agent.exe"},
      {"XP 32 names", WindowsRelease::kXp, false, true, "[System Process]", "System", "qozun.exe",
       "explorer.exe", "agent.exe"},
      {"XP 32 full", WindowsRelease::kXp, false, false, "-", "-",
       "C:\\Program Files\\App\\qozun.exe", "C:\\Windows\\explorer.exe", "C:\\Tools\\agent.exe"},
      // 64-bit XP: the module snapshot cannot read 64-bit processes, so their file names stand.
      {"XP 64 full", WindowsRelease::kXp, true, false, "-", "System",
       "C:\\Program Files\\App\\qozun.exe", "explorer.exe", "C:\\Tools\\agent.exe"},
      {"XP 64 names", WindowsRelease::kXp, true, true, "[System Process]", "System", "qozun.exe",
       "explorer.exe", "agent.exe"},
      // 64-bit 7: full paths of every process but System, which has no image file.
      {"7 64 full", WindowsRelease::k7, true, false, "-", "-", "C:\\Program Files\\App\\qozun.exe",
       "C:\\Windows\\explorer.exe", "C:\\Tools\\agent.exe"},
      {"7 64 names", WindowsRelease::k7, true, true, "[System Process]", "System", "qozun.exe",
       "explorer.exe", "agent.exe"},
      {"10 32 full", WindowsRelease::k10, false, false, "-", "-",
       "C:\\Program Files\\App\\qozun.exe", "C:\\Windows\\explorer.exe", "C:\\Tools\\agent.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Uninstaller u(c.release, c.is64Bit);
    // The shell's bitness follows the machine, so on 64-bit releases the shell is a 64-bit
    // program.
    SimProcess& shell = u.Start(kShellImage);
    shell.is64BitImage = c.is64Bit;
    SimProcess& other = u.StartForOther(kOtherImage);
    // Taken before listing, so a process handle left open would show up as a higher count
    // afterwards.
    const std::size_t handles = u.self->HandleCount();

    EXPECT_TRUE(TakeProcessList(*u.run, c.namesOnly));

    // The expected order is idle, System, own, shell, other. The two pseudo processes carry IDs 0
    // and 4, and the started processes follow in the order they were created.
    std::vector<std::pair<std::string, std::string>> expected;
    // "-" marks a process the case expects to be missing from the list.
    const auto add = [&](const char* image, const std::string& id) {
      if (std::string(image) != "-") expected.emplace_back(image, id);
    };
    add(c.idle, "0");
    add(c.system, "4");
    add(c.own, Id(*u.self));
    add(c.shell, Id(shell));
    add(c.other, Id(other));
    EXPECT_EQ(u.Listed(), expected);
    EXPECT_FALSE(u.DebugEnabled());             // switched off again
    EXPECT_EQ(u.self->HandleCount(), handles);  // every process handle closed
  }
}

TEST(TakeProcessList, FailuresLeaveFewerProcesses) {
  {
    SCOPED_TRACE("the privilege cannot be enabled: another account's process is not read");
    Uninstaller u(WindowsRelease::kXp, false);
    u.StartForOther(kOtherImage);
    // On XP, without the privilege, the other account's process is left out and only the
    // uninstaller remains, yet the listing still reports success.
    u.machine.Faults().Fail(sim::SimCall::AdjustTokenPrivileges, winerr::kAccessDenied);
    EXPECT_TRUE(TakeProcessList(*u.run, false));
    EXPECT_EQ(u.Listed(), (std::vector<std::pair<std::string, std::string>>{
                              {"C:\\Program Files\\App\\qozun.exe", Id(*u.self)}}));
  }
  {
    SCOPED_TRACE("from Vista on it is read with limited access");
    Uninstaller u(WindowsRelease::k10, true);
    SimProcess& other = u.StartForOther(kOtherImage);
    // From Vista on, the same fault only limits access. The list holds the uninstaller and the
    // other account's program, the latter with its full path.
    u.machine.Faults().Fail(sim::SimCall::AdjustTokenPrivileges, winerr::kAccessDenied);
    EXPECT_TRUE(TakeProcessList(*u.run, false));
    ASSERT_EQ(u.run->processes.ProcessList.size(), 2u);
    EXPECT_EQ(u.Listed()[1], std::make_pair(std::string("C:\\Tools\\agent.exe"), Id(other)));
  }
  {
    SCOPED_TRACE("no snapshot: nothing listed");
    Uninstaller u(WindowsRelease::k7, true);
    // Without a process snapshot nothing can be listed, so the call returns false and the list is
    // empty.
    u.machine.Faults().Fail(sim::SimCall::CreateToolhelp32Snapshot, winerr::kNotEnoughMemory);
    EXPECT_FALSE(TakeProcessList(*u.run, true));
    EXPECT_TRUE(u.run->processes.ProcessList.empty());
  }
  {
    SCOPED_TRACE("a module snapshot that fails falls back to the file name");
    Uninstaller u(WindowsRelease::kXp, true);
    // kAlways makes every module query fail. The uninstaller, last in the list, is then listed by
    // file name even though full paths were asked for.
    u.machine.Faults().Fail(sim::SimCall::Module32FirstW, winerr::kAccessDenied,
                            sim::SimFaults::kAlways);
    EXPECT_TRUE(TakeProcessList(*u.run, false));
    EXPECT_EQ(u.Listed().back(), std::make_pair(std::string("qozun.exe"), Id(*u.self)));
  }
}

TEST(TakeProcessList, OnlyOnTheNtPlatformAndAlwaysEmptiesTheMarks) {
  // Windows 98 is not on the NT platform, so the call fails. The list and marks left from before
  // are still cleared.
  Uninstaller u(WindowsRelease::k98, false);
  u.run->processes.ProcessList.push_back({u"C:\\old.exe", u"1234"});
  u.run->processes.MarkedProcesses.push_back(1234);
  EXPECT_FALSE(TakeProcessList(*u.run, false));
  EXPECT_TRUE(u.run->processes.ProcessList.empty());
  EXPECT_TRUE(u.run->processes.MarkedProcesses.empty());
}

// The 1200 workers exceed both the 1000-entry list limit and the 500-entry mark limit.
TEST(ProcessLimits, AThousandListedAndFiveHundredMarked) {
  struct Case {
    const char* name;
    WindowsRelease release;
    bool is64Bit;
    bool namesOnly;
  };
  // Enumeration (with its growing buffer) and both kinds of snapshot.
  const Case cases[] = {{"XP 32 full", WindowsRelease::kXp, false, false},
                        {"7 64 names", WindowsRelease::k7, true, true},
                        {"7 64 full", WindowsRelease::k7, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Uninstaller u(c.release, c.is64Bit);
    std::vector<SimProcess*> workers;
    for (int i = 0; i < 1200; ++i) workers.push_back(&u.Start(u"C:\\App\\worker.exe"));
    ASSERT_TRUE(TakeProcessList(*u.run, c.namesOnly));
    const auto& list = u.run->processes.ProcessList;
    ASSERT_EQ(list.size(), 1000u);
    // The first 1000 found: the pseudo processes of a names-only snapshot come first.
    const std::size_t lastWorker = c.namesOnly ? 996 : 998;
    EXPECT_EQ(ToUtf8(list.back().processId), Id(*workers[lastWorker]));

    if (c.namesOnly) continue;
    // The path matches every listed worker without regard to case, but only the first 500 in list
    // order are marked: workers 0 to 499.
    EXPECT_TRUE(MarkProcessesUsing(*u.run, u"c:\\app\\WORKER.EXE"));
    const auto& marked = u.run->processes.MarkedProcesses;
    ASSERT_EQ(marked.size(), 500u);
    EXPECT_EQ(marked.front(), workers[0]->pid());
    EXPECT_EQ(marked.back(), workers[499]->pid());
    EXPECT_FALSE(MarkProcessesUsing(*u.run, kOwnImage));  // full: further marks are dropped
  }
}

TEST(MarkProcessesUsing, SamePathTwiceMarksEachProcessOnce) {
  Uninstaller u(WindowsRelease::k7, true);
  SimProcess& first = u.Start(u"C:\\Program Files\\App\\app.exe");
  u.Start(u"C:\\Program Files\\Other\\app.exe");
  SimProcess& second = u.Start(u"C:\\PROGRAM FILES\\APP\\APP.EXE");
  // Before TakeProcessList there is no list to mark from, so nothing is marked.
  EXPECT_FALSE(MarkProcessesUsing(*u.run, u"C:\\Program Files\\App\\app.exe"));  // no list yet
  ASSERT_TRUE(TakeProcessList(*u.run, false));
  EXPECT_TRUE(MarkProcessesUsing(*u.run, u"C:\\Program Files\\App\\app.exe"));
  // The same path in another case finds only processes that are already marked. It adds none,
  // returns false, and leaves no duplicates.
  EXPECT_FALSE(MarkProcessesUsing(*u.run, u"c:\\program files\\app\\app.exe"));
  // The app.exe under Other has the same file name but a different path, so it is not marked.
  EXPECT_EQ(u.run->processes.MarkedProcesses,
            (std::vector<std::uint32_t>{first.pid(), second.pid()}));
}

TEST(MarkProcessesUsing, SetupNamesOn64BitXpAndServer2003Only) {
  struct Case {
    const char* name;
    WindowsRelease release;
    bool is64Bit;
    const char16_t* running;  // a 64-bit program on 64-bit Windows
    const char16_t* path;     // the installed file
    bool marked;
  };
  // On 64-bit XP a 64-bit process is listed by file name only, so setup.exe or qboot1.exe match by
  // name wherever they run. Notepad and a different name do not match, and 32-bit XP and 64-bit 7
  // compare the whole path.
  const Case cases[] = {
      {"setup anywhere", WindowsRelease::kXp, true, u"D:\\Downloads\\SETUP.EXE",
       u"C:\\Program Files\\App\\setup.exe", true},
      {"updater, name differs in case", WindowsRelease::kXp, true, u"D:\\x\\qboot1.exe",
       u"C:\\App\\QBOOT1.EXE", true},
      {"notepad by name alone", WindowsRelease::kXp, true, u"C:\\Windows\\notepad.exe",
       u"C:\\Program Files\\App\\notepad.exe", false},
      {"setup under another name", WindowsRelease::kXp, true, u"D:\\Downloads\\SETUP.EXE",
       u"C:\\Program Files\\App\\installhost.exe", false},
      {"32-bit XP", WindowsRelease::kXp, false, u"D:\\Downloads\\SETUP.EXE",
       u"C:\\Program Files\\App\\setup.exe", false},
      {"64-bit 7", WindowsRelease::k7, true, u"D:\\Downloads\\SETUP.EXE",
       u"C:\\Program Files\\App\\setup.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Uninstaller u(c.release, c.is64Bit);
    SimProcess& process = u.Start(c.running);
    process.is64BitImage = c.is64Bit;
    ASSERT_TRUE(TakeProcessList(*u.run, false));
    EXPECT_EQ(MarkProcessesUsing(*u.run, c.path), c.marked);
    EXPECT_EQ(u.run->processes.MarkedProcesses,
              c.marked ? std::vector<std::uint32_t>{process.pid()} : std::vector<std::uint32_t>{});
  }
}

TEST(TerminateMarkedProcesses, EndsMarkedProcessesThatStillRun) {
  for (const auto release : {WindowsRelease::kXp, WindowsRelease::k10}) {
    Uninstaller u(release, false);
    SimProcess& app = u.Start(u"C:\\Program Files\\App\\app.exe");
    SimProcess& gone = u.Start(u"C:\\Program Files\\App\\helper.exe");
    SimProcess& bystander = u.Start(u"C:\\Windows\\notepad.exe");
    ASSERT_TRUE(TakeProcessList(*u.run, false));
    ASSERT_TRUE(MarkProcessesUsing(*u.run, u"C:\\Program Files\\App\\app.exe"));
    ASSERT_TRUE(MarkProcessesUsing(*u.run, u"C:\\Program Files\\App\\helper.exe"));
    gone.Terminate(7);  // ended before: passed over, no failure

    EXPECT_TRUE(TerminateMarkedProcesses(*u.run));
    // The marked app ends with exit code 0, and the process that had already ended keeps its 7.
    // The unmarked bystander runs on.
    EXPECT_EQ(app.exitCode(), std::optional<std::uint32_t>(0));
    EXPECT_EQ(gone.exitCode(), std::optional<std::uint32_t>(7));
    EXPECT_TRUE(bystander.running());
    // The marks stay for the caller; the privilege is off again.
    EXPECT_EQ(u.run->processes.MarkedProcesses,
              (std::vector<std::uint32_t>{app.pid(), gone.pid()}));
    EXPECT_FALSE(u.DebugEnabled());
  }
}

// The installed uninstaller that started this working copy waits for it: it runs a program the
// definition lists, but it is spared, and that is no failure.
TEST(TerminateMarkedProcesses, TheWaitingCopyingRunIsSpared) {
  Uninstaller u(WindowsRelease::k10, true);
  SimProcess& installed = u.Start(u"C:\\Program Files\\App\\qozun.exe");
  SimProcess& other = u.Start(u"C:\\Program Files\\App\\qozun.exe");
  // The spared ID is skipped even though its path matches the mark. The other copy at the same
  // path is ended, and the call still returns true.
  u.run->processes.SparedProcessId = installed.pid();
  ASSERT_TRUE(TakeProcessList(*u.run, false));
  ASSERT_TRUE(MarkProcessesUsing(*u.run, u"C:\\Program Files\\App\\qozun.exe"));
  EXPECT_TRUE(TerminateMarkedProcesses(*u.run));
  EXPECT_TRUE(installed.running());
  EXPECT_FALSE(other.running());
}

TEST(TerminateMarkedProcesses, NothingMarkedIsFalse) {
  Uninstaller u(WindowsRelease::k10, true);
  ASSERT_TRUE(TakeProcessList(*u.run, false));
  // With nothing marked the call returns false, although no call failed.
  EXPECT_FALSE(TerminateMarkedProcesses(*u.run));
}

TEST(TerminateMarkedProcesses, RefusalOrFailedCallIsAFailureAndTheRestAreStillTried) {
  for (const bool refuses : {true, false}) {
    SCOPED_TRACE(refuses ? "the process refuses" : "TerminateProcess fails once");
    Uninstaller u(WindowsRelease::kXp, false);
    SimProcess& stubborn = u.Start(u"C:\\App\\stubborn.exe");
    SimProcess& app = u.Start(u"C:\\App\\app.exe");
    ASSERT_TRUE(TakeProcessList(*u.run, false));
    ASSERT_TRUE(MarkProcessesUsing(*u.run, u"C:\\App\\stubborn.exe"));
    ASSERT_TRUE(MarkProcessesUsing(*u.run, u"C:\\App\\app.exe"));
    // Stubborn is marked first, so its refusal or the single failing TerminateProcess comes before
    // app is tried. App is ended anyway, and the overall result is false.
    if (refuses)
      stubborn.refusesTermination = true;
    else
      u.machine.Faults().Fail(sim::SimCall::TerminateProcess, winerr::kAccessDenied);

    EXPECT_FALSE(TerminateMarkedProcesses(*u.run));
    EXPECT_TRUE(stubborn.running());
    EXPECT_FALSE(app.running());
  }
}

TEST(TerminateMarkedProcesses, ReusedProcessIdIsLeftAlone) {
  struct Case {
    const char* name;
    WindowsRelease release;
    bool is64Bit;
    const char16_t* newImage;  // what now runs under the marked process's ID
    bool terminated;
  };
  const Case cases[] = {
      {"another program, 10", WindowsRelease::k10, true, u"C:\\Windows\\notepad.exe", false},
      {"another program, XP", WindowsRelease::kXp, false, u"C:\\Windows\\notepad.exe", false},
      {"same name elsewhere", WindowsRelease::k10, true, u"D:\\Other\\app.exe", false},
      {"the same program again", WindowsRelease::k10, true, u"c:\\program files\\app\\APP.EXE",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Uninstaller u(c.release, c.is64Bit);
    SimProcess& app = u.Start(u"C:\\Program Files\\App\\app.exe");
    ASSERT_TRUE(TakeProcessList(*u.run, false));
    ASSERT_TRUE(MarkProcessesUsing(*u.run, u"C:\\Program Files\\App\\app.exe"));
    // The marked process ends and its ID is given to a new process. The recheck must therefore
    // compare the image now running under that ID with the marked path.
    app.Terminate(0);
    SimProcess& successor = u.machine.CreateProcessWithId(app.pid(), c.newImage, c.newImage);

    // Only the same path, compared without regard to case, is terminated. Another program, or the
    // same name in another folder, keeps running.
    EXPECT_TRUE(TerminateMarkedProcesses(*u.run));  // a reused ID is no failure
    EXPECT_EQ(successor.running(), !c.terminated);
  }
}

TEST(TerminateMarkedProcesses, SetupNameMarkSurvivesTheRecheck) {
  // On 64-bit XP the mark and the fresh list both hold the file name only.
  Uninstaller u(WindowsRelease::kXp, true);
  SimProcess& setup = u.Start(u"D:\\Downloads\\setup.exe");
  setup.is64BitImage = true;
  ASSERT_TRUE(TakeProcessList(*u.run, false));
  // The mark's file name SETUP.EXE matches setup.exe in D:\Downloads, whatever the folder and
  // case.
  ASSERT_TRUE(MarkProcessesUsing(*u.run, u"C:\\Program Files\\App\\SETUP.EXE"));
  EXPECT_TRUE(TerminateMarkedProcesses(*u.run));
  EXPECT_FALSE(setup.running());
}

TEST(TerminateMarkedProcesses, DebugPrivilegeReachesOtherAccounts) {
  for (const bool keepPrivilege : {false, true}) {
    SCOPED_TRACE(keepPrivilege ? "keep" : "enable");
    Uninstaller u(WindowsRelease::k10, true);
    SimProcess& other = u.StartForOther(u"C:\\Program Files\\App\\app.exe");
    SimProcess& mine = u.Start(u"C:\\Program Files\\App\\app.exe");
    ASSERT_TRUE(TakeProcessList(*u.run, false));
    ASSERT_TRUE(MarkProcessesUsing(*u.run, u"C:\\Program Files\\App\\app.exe"));
    ASSERT_EQ(u.run->processes.MarkedProcesses.size(), 2u);

    // Without the privilege, another account's process cannot be opened for termination.
    EXPECT_EQ(TerminateMarkedProcesses(*u.run, keepPrivilege), !keepPrivilege);
    EXPECT_EQ(other.running(), keepPrivilege);
    EXPECT_FALSE(mine.running());
    EXPECT_FALSE(u.DebugEnabled());
  }
}

TEST(TerminateMarkedProcesses, NeverTheUninstallerItself) {
  Uninstaller u(WindowsRelease::k10, true);
  SimProcess& twin = u.Start(kOwnImage);
  ASSERT_TRUE(TakeProcessList(*u.run, false));
  // The uninstaller's own process matches its own image and is marked, which gives two marks. Only
  // the twin is ended.
  ASSERT_TRUE(MarkProcessesUsing(*u.run, kOwnImage));
  ASSERT_EQ(u.run->processes.MarkedProcesses.size(), 2u);
  EXPECT_TRUE(TerminateMarkedProcesses(*u.run));
  EXPECT_TRUE(u.self->running());
  EXPECT_FALSE(twin.running());
}

}  // namespace
}  // namespace qoz
