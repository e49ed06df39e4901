// Start-up, the run modes and the way out, as whole runs of qozun on the simulated machine.
#include <gtest/gtest.h>

#include "app/Main.h"
#include "app/RunModes.h"
#include "base/Text.h"
#include "tests/support/DefinitionBuilder.h"
#include "tests/support/SimRun.h"

namespace qoz {
namespace {

using sim::SimMachine;
using sim::SimProcess;
using sim::WindowsRelease;
using testing::QozunProcess;

constexpr char16_t kImage[] = u"C:\\Program Files\\App\\qozun.exe";

// The arguments go through UpperCase before SelectRunMode, as a real start would pass them, so
// lower-case switches such as "/procreg" and "/wts1" still count. The base name is passed as
// written, so "QozExtraProc" in mixed case must still be recognised.
TEST(RunModes, ChosenInOrderFromTheUpperCasedArguments) {
  struct Case {
    std::u16string arguments;
    std::u16string baseName;
    RunMode mode;
  };
  // The expected modes show the precedence. /GETSETACL wins over /PROCREG. /PROCREG gives the
  // after-restart mode even under the reserved QOZEXTRAPROC name, and that name alone gives the
  // guard mode. Otherwise a " /PP" with its blank makes a working run, and anything else,
  // "/LANGDIAG" included, is a copying run.
  const Case cases[] = {
      {u"C:\\App\\qozun.dat /PP", u"qozun", RunMode::kWorkingRun},
      {u"C:\\App\\qozun.dat", u"qozun", RunMode::kCopyingRun},
      // The blank belongs to the switch: "/PP" at the very start is a copying run.
      {u"/PP C:\\App\\qozun.dat", u"qozun", RunMode::kCopyingRun},
      {u"/GETSETACL /PROCREG:C:\\X", u"qozun", RunMode::kAclToolExtraction},
      {u"/procreg:c:\\x /wts1", u"qozun", RunMode::kAfterRestart},
      {u"/PROCREG:C:\\X /PP", u"QOZEXTRAPROC", RunMode::kAfterRestart},
      {u"", u"QozExtraProc", RunMode::kExtraProcGuard},
      {u"x /PP", u"QOZEXTRAPROC", RunMode::kExtraProcGuard},
      // Only the whole name is reserved.
      {u"x /PP", u"QOZEXTRAPROC2", RunMode::kWorkingRun},
      {u"/LANGDIAG", u"qozun", RunMode::kCopyingRun},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE takes narrow text, so both strings are converted to UTF-8 to label a failing
    // case.
    SCOPED_TRACE(ToUtf8(c.arguments) + " / " + ToUtf8(c.baseName));
    EXPECT_EQ(SelectRunMode(UpperCase(c.arguments), c.baseName), c.mode);
  }
  // The dump needs the whole "/LANGDIAG" switch, so "/LANG" alone is rejected. It is asked for
  // after upper-casing, just as the mode is.
  EXPECT_TRUE(WantsTranslationDump(UpperCase(u"c:\\x\\qozun.dat /langdiag")));
  EXPECT_FALSE(WantsTranslationDump(u"C:\\X\\QOZUN.DAT /LANG"));
}

TEST(Main, StartUpPreparesTheRunContext) {
  // This is a Windows 7 machine with service pack 1, so the expected major version is 6 and the
  // service pack is 1.
  SimMachine machine(WindowsRelease::k7, true, 1);
  // Putting the executable with version 10.4 is what OwnVersionMajor and OwnVersionMinor are
  // expected to read back.
  machine.Files().PutExecutable(kImage, 10, 4);
  // The image path is quoted, with two blanks before the data file and one trailing blank.
  // CommandArguments must end up as the bare data file path.
  QozunProcess qozun(machine, kImage, u"\"C:\\Program Files\\App\\qozun.exe\"  C:\\App\\x.dat ");
  // Without "/PP" this is a copying run, and it is expected to exit with 0.
  EXPECT_EQ(qozun.exitCode(), 0u);  // a copying run
  const RunContext& run = qozun.run();
  EXPECT_EQ(run.windows.MajorVersion, 6);
  EXPECT_EQ(run.windows.ServicePackMajor, 1);
  EXPECT_EQ(run.own.OwnFolder, u"C:\\Program Files\\App");
  EXPECT_EQ(run.own.OwnVersionMajor, 10);
  EXPECT_EQ(run.own.OwnVersionMinor, 4);
  EXPECT_EQ(run.CommandArguments, u"C:\\App\\x.dat");
  EXPECT_TRUE(run.files.LongPathMode);
  EXPECT_EQ(run.files.DefaultWriteCodePage, 0u);
  EXPECT_TRUE(run.ClearTypeEnabled);
  // The start-up must register the common-control classes that include the user-ex set.
  EXPECT_NE(qozun.process().commonControlClasses & port::kIccUserExClasses, 0u);
}

// Each case gets a fresh default machine. The guard, ACL-tool and after-restart runs must exit 0
// with no window, no QOZUNINSTALL mutex left and ghosting untouched, unlike the working run below.
TEST(Main, ModesThatEndAtOnceShowNothingAndHoldNothing) {
  struct Case {
    std::u16string image;
    std::u16string commandLine;
  };
  // The second image has a lower-case name and an upper-case ".EXE" but is still expected to run
  // as the guard.
  const Case cases[] = {
      {u"C:\\Windows\\Temp\\QOZExtraProc.exe", u"\"C:\\Windows\\Temp\\QOZExtraProc.exe\""},
      {u"C:\\Windows\\Temp\\qozextraproc.EXE", u"qozextraproc x /PP"},
      {kImage, u"qozun /GETSETACL"},
      {kImage, u"qozun /PROCREG:C:\\ProgramData\\X /WTS1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.commandLine));
    SimMachine machine;
    QozunProcess qozun(machine, c.image, c.commandLine);
    EXPECT_EQ(qozun.exitCode(), 0u);
    EXPECT_TRUE(machine.Desktop().windows.empty());
    EXPECT_EQ(machine.FindMutex("QOZUNINSTALL"), nullptr);
    EXPECT_FALSE(qozun.process().ghostingDisabled);
  }
}

// A definition for the working runs of these tests.
void Define(SimMachine& machine) {
  // This writes a minimal definition, one NAME entry and one file, to the data file that the
  // working-run command lines name.
  testing::DefinitionBuilder()
      .Info(u"NAME:App")
      .File(u"C:\\App\\app.exe")
      .WriteTo(machine, u"C:\\App\\qozun.dat");
}

TEST(Main, InteractiveWorkingRunHoldsTheMutexWhileItsDialogIsUp) {
  SimMachine machine;
  Define(machine);
  // owner stays empty if no QOZUNINSTALL mutex exists while the dialog is up. The check below
  // therefore fails both when the mutex was never taken and when another process holds it.
  std::optional<std::uint32_t> owner;  // the mutex's owner while the dialog is up
  // The actions are used in order: first look at the dialog while it is up, then dismiss it with
  // the close box.
  machine.User()
      .ActOnDialog(sim::SimDialogAction::Look([&](const port::DialogSpec&) {
        if (const sim::SimMutex* held = machine.FindMutex("QOZUNINSTALL")) owner = held->ownerPid;
      }))
      .ActOnDialog(sim::SimDialogAction::CloseBox());
  QozunProcess qozun(machine, kImage, u"qozun C:\\App\\qozun.dat /PP");
  EXPECT_EQ(qozun.exitCode(), 0u);
  EXPECT_EQ(owner, qozun.process().pid());
  EXPECT_TRUE(qozun.process().ghostingDisabled);
  // The working run is expected to have slept 250 ms in total over its life.
  EXPECT_EQ(qozun.process().sleptMs, 250u);
  const auto dialogs = machine.User().Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].layout.name, u"UninstQuestion");
  // The way out releases the mutex.
  EXPECT_EQ(machine.FindMutex("QOZUNINSTALL"), nullptr);
}

// Another program holds the mutex: the working run goes on without it; a run started by another
// uninstaller does not even try.
TEST(Main, AMutexHeldElsewhereDoesNotStopTheWorkingRun) {
  // The run goes twice: plain, then with " /RUNFROMUN" appended. The mutex must end with the other
  // program in both cases.
  for (const char16_t* extra : {u"", u" /RUNFROMUN"}) {
    SimMachine machine;
    Define(machine);
    sim::SimProcess& other = machine.CreateProcess(u"C:\\Other\\setup.exe", u"setup.exe");
    // The other process creates the mutex as its initial owner before qozun starts, so qozun can
    // never take it.
    const auto mutex = other.port().sync.CreateMutexA(true, "QOZUNINSTALL");
    ASSERT_NE(mutex.handle, 0u);
    machine.User().ActOnDialog(sim::SimDialogAction::Click(u"No"));
    QozunProcess qozun(machine, kImage, std::u16string(u"qozun C:\\App\\qozun.dat /PP") + extra);
    EXPECT_EQ(qozun.exitCode(), 0u);
    // No mutex is held in either case, yet the single question dialog is still shown and answered
    // No.
    EXPECT_EQ(qozun.run().mutexes.heldCount, 0);
    EXPECT_EQ(machine.User().Dialogs().size(), 1u);
    EXPECT_EQ(machine.FindMutex("QOZUNINSTALL")->ownerPid, other.pid());
  }
}

TEST(Main, GhostingIsSwitchedOffFromXpServicePackOne) {
  struct Case {
    WindowsRelease release;
    std::uint16_t servicePack;
    bool disabled;
  };
  // The cases straddle XP service pack 1. Windows 2000 SP4 and plain XP keep ghosting; XP SP1,
  // Vista and 11 switch it off.
  const Case cases[] = {{WindowsRelease::k2000, 4, false},
                        {WindowsRelease::kXp, 0, false},
                        {WindowsRelease::kXp, 1, true},
                        {WindowsRelease::kVista, 0, true},
                        {WindowsRelease::k11, 0, true}};
  for (const Case& c : cases) {
    SimMachine machine(c.release, false, c.servicePack);
    QozunProcess qozun(machine, kImage, u"qozun C:\\App\\qozun.dat /PP");
    EXPECT_EQ(qozun.process().ghostingDisabled, c.disabled);
  }
}

// Every process of qozun's executable, or of a copy of it, runs Main with its own command line
// and its own run context, whoever starts it.
TEST(Main, ACopyStartedByAnotherProgramRunsMainInItsOwnProcess) {
  SimMachine machine;
  Define(machine);
  // qozun is installed at kImage so that the setup process has a file to copy.
  testing::PutQozun(machine, kImage);
  const std::u16string copy = u"C:\\Users\\User\\AppData\\Local\\Temp\\qozun.exe";
  SimProcess& setup = machine.CreateProcess(u"C:\\Setup\\setup.exe", u"setup.exe");
  // A process other than qozun makes the copy, so nothing of qozun's own copying run takes part.
  ASSERT_TRUE(setup.port().files.CopyFileW(kImage, copy, false).ok());

  machine.User().ActOnDialog(sim::SimDialogAction::Click(u"No"));
  port::ProcessStart start;
  start.commandLine = copy + u" C:\\App\\qozun.dat /PP";
  // Starting the copy from setup must by itself run Main in the new process, with the command line
  // given here.
  const auto working = setup.port().programs.CreateProcessW(start);
  ASSERT_TRUE(working.ok());

  // StartedBy lists the processes whose parent is setup; exactly one is expected.
  const std::vector<SimProcess*> started = machine.StartedBy(setup.pid());
  ASSERT_EQ(started.size(), 1u);
  const RunContext* workingRun = testing::QozunRunOf(*started[0]);
  ASSERT_NE(workingRun, nullptr);
  EXPECT_EQ(workingRun->CommandArguments, u"C:\\App\\qozun.dat /PP");
  // OwnFolder follows where the copy lives, not where kImage lives.
  EXPECT_EQ(workingRun->own.OwnFolder, u"C:\\Users\\User\\AppData\\Local\\Temp");
  // Its dialog was answered No; setup is not qozun's copying run, so nothing was spared.
  EXPECT_EQ(started[0]->exitCode(), 0u);
  EXPECT_EQ(workingRun->processes.SparedProcessId, 0u);
  EXPECT_EQ(machine.User().Dialogs().at(0).pid, started[0]->pid());
  // Setup keeps running and gets no run context of its own, because only qozun images run Main.
  EXPECT_TRUE(setup.running());
  EXPECT_EQ(testing::QozunRunOf(setup), nullptr);
}

TEST(Main, TheHelperThatRunOnceNamesRunsMainAfterTheRestart) {
  SimMachine machine;
  const std::u16string helper = u"C:\\ProgramData\\QOZ Setup\\InUse\\QOZExtraProc.exe";
  testing::PutQozun(machine, helper);
  // The RunOnce value sits under the console user's hive and names the helper with a /PROCREG
  // switch; Restart is expected to start it.
  machine.RegistryTree().SetString(u"HKU\\" + machine.consoleUserSid +
                                       u"\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                   u"qozunQOZRegMod", helper + u" /PROCREG:C:\\ProgramData\\X");
  machine.Restart();

  SimProcess* after = nullptr;
  // The helper process is found by its image path; the last match wins if there are several.
  for (const auto& process : machine.Processes())
    if (process->imagePath == helper) after = process.get();
  ASSERT_NE(after, nullptr);
  const RunContext* run = testing::QozunRunOf(*after);
  ASSERT_NE(run, nullptr);
  // Only the switch is kept; the image path is stripped from the arguments.
  EXPECT_EQ(run->CommandArguments, u"/PROCREG:C:\\ProgramData\\X");
  EXPECT_EQ(after->exitCode(), 0u);
}

}  // namespace
}  // namespace qoz
