// Start-up, the run modes and the way out, as whole runs of qozun on the simulated machine.
#include <gtest/gtest.h>

#include "app/Main.h"
#include "app/RunModes.h"
#include "base/Text.h"
#include "tests/support/SimRun.h"

namespace qoz {
namespace {

using sim::SimMachine;
using sim::SimProcess;
using sim::WindowsRelease;
using testing::QozunProcess;

constexpr char16_t kImage[] = u"C:\\Program Files\\App\\qozun.exe";

TEST(RunModes, ChosenInOrderFromTheUpperCasedArguments) {
  struct Case {
    std::u16string arguments;
    std::u16string baseName;
    RunMode mode;
  };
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
    SCOPED_TRACE(ToUtf8(c.arguments) + " / " + ToUtf8(c.baseName));
    EXPECT_EQ(SelectRunMode(UpperCase(c.arguments), c.baseName), c.mode);
  }
  EXPECT_TRUE(WantsTranslationDump(UpperCase(u"c:\\x\\qozun.dat /langdiag")));
  EXPECT_FALSE(WantsTranslationDump(u"C:\\X\\QOZUN.DAT /LANG"));
}

TEST(Main, StartUpPreparesTheRunContext) {
  SimMachine machine(WindowsRelease::k7, true, 1);
  machine.Files().PutExecutable(kImage, 10, 4);
  QozunProcess qozun(machine, kImage, u"\"C:\\Program Files\\App\\qozun.exe\"  C:\\App\\x.dat ");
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
  EXPECT_NE(qozun.process().commonControlClasses & port::kIccUserExClasses, 0u);
}

TEST(Main, ModesThatEndAtOnceShowNothingAndHoldNothing) {
  struct Case {
    std::u16string image;
    std::u16string commandLine;
  };
  const Case cases[] = {
      {u"C:\\Windows\\Temp\\QOZExtraProc.exe", u"\"C:\\Windows\\Temp\\QOZExtraProc.exe\""},
      {u"C:\\Windows\\Temp\\qozextraproc.EXE", u"qozextraproc x /PP"},
      {kImage, u"qozun C:\\App\\qozun.dat"},
      {kImage, u"qozun /PP C:\\App\\qozun.dat"},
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

TEST(Main, InteractiveWorkingRunHoldsTheMutexAndShowsTheDialogInFront) {
  SimMachine machine;
  QozunProcess qozun(machine, kImage, u"qozun C:\\App\\qozun.dat /PP");
  ASSERT_FALSE(qozun.exitCode().has_value()) << "the dialog now drives the run";

  const auto mutex = machine.FindMutex("QOZUNINSTALL");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(mutex->ownerPid, qozun.process().pid());
  EXPECT_TRUE(qozun.process().ghostingDisabled);
  EXPECT_EQ(qozun.process().sleptMs, 250u);

  const WindowHandle dialog = qozun.run().question.window;
  ASSERT_EQ(machine.Desktop().windows.count(dialog), 1u);
  const sim::SimWindow& window = machine.Desktop().windows.at(dialog);
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(window.lastShowCommand, port::kSwShowNormal);
  EXPECT_FALSE(window.topmost);
  EXPECT_EQ(machine.Desktop().zOrder.front(), dialog);
  EXPECT_EQ(window.rect.left, (1024 - window.rect.Width()) / 2);
  EXPECT_EQ(window.rect.top, (768 - window.rect.Height()) / 2);

  // The way out releases the mutex; a negative exit code becomes 0.
  EXPECT_EQ(qozun.End(-3), 0u);
  EXPECT_EQ(machine.FindMutex("QOZUNINSTALL"), nullptr);
}

TEST(Main, RunStartedByAnotherUninstallerLeavesTheMutexToItsParent) {
  SimMachine machine;
  QozunProcess parent(machine, kImage, u"qozun C:\\App\\qozun.dat /PP");
  QozunProcess child(machine, u"C:\\Temp\\qozun.exe", u"qozun C:\\B\\qozun.dat /PP /RUNFROMUN");
  EXPECT_FALSE(child.exitCode().has_value());
  EXPECT_EQ(child.run().mutexes.heldCount, 0);
  EXPECT_EQ(machine.FindMutex("QOZUNINSTALL")->ownerPid, parent.process().pid());
  EXPECT_EQ(child.End(2), 2u);
  EXPECT_NE(machine.FindMutex("QOZUNINSTALL"), nullptr);  // still the parent's
}

TEST(Main, ExistingMutexDoesNotStopTheWorkingRun) {
  SimMachine machine;
  sim::SimProcess& other = machine.CreateProcess(u"C:\\Other\\setup.exe", u"setup.exe");
  const auto held = other.port().sync.CreateMutexA(true, "QOZUNINSTALL");
  ASSERT_NE(held.handle, 0u);
  QozunProcess qozun(machine, kImage, u"qozun C:\\App\\qozun.dat /PP");
  EXPECT_FALSE(qozun.exitCode().has_value());
  EXPECT_EQ(qozun.run().mutexes.heldCount, 0);
  EXPECT_TRUE(machine.Desktop().windows.at(qozun.run().question.window).visible);
}

TEST(Main, GhostingIsSwitchedOffFromXpServicePackOne) {
  struct Case {
    WindowsRelease release;
    std::uint16_t servicePack;
    bool disabled;
  };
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
  testing::PutQozun(machine, kImage);
  const std::u16string copy = u"C:\\Users\\User\\AppData\\Local\\Temp\\qozun.exe";
  SimProcess& setup = machine.CreateProcess(u"C:\\Setup\\setup.exe", u"setup.exe");
  ASSERT_TRUE(setup.port().files.CopyFileW(kImage, copy, false).ok());

  port::ProcessStart start;
  start.commandLine = copy + u" C:\\App\\qozun.dat /PP";
  const auto working = setup.port().programs.CreateProcessW(start);
  ASSERT_TRUE(working.ok());
  start.commandLine = copy + u" C:\\App\\qozun.dat";
  const auto copying = setup.port().programs.CreateProcessW(start);
  ASSERT_TRUE(copying.ok());

  const std::vector<SimProcess*> started = machine.StartedBy(setup.pid());
  ASSERT_EQ(started.size(), 2u);
  // The working run shows its dialog and lives on, holding the mutex; the copying run ended.
  const RunContext* workingRun = testing::QozunRunOf(*started[0]);
  ASSERT_NE(workingRun, nullptr);
  EXPECT_EQ(workingRun->CommandArguments, u"C:\\App\\qozun.dat /PP");
  EXPECT_EQ(workingRun->own.OwnFolder, u"C:\\Users\\User\\AppData\\Local\\Temp");
  EXPECT_TRUE(started[0]->running());
  EXPECT_EQ(machine.FindMutex("QOZUNINSTALL")->ownerPid, started[0]->pid());
  EXPECT_TRUE(machine.Desktop().windows.at(workingRun->question.window).visible);
  ASSERT_NE(testing::QozunRunOf(*started[1]), nullptr);
  EXPECT_EQ(started[1]->exitCode(), 0u);
  EXPECT_EQ(setup.port().programs.GetExitCodeProcess(copying.value.process).value, 0u);
  EXPECT_TRUE(setup.running());
  EXPECT_EQ(testing::QozunRunOf(setup), nullptr);
}

TEST(Main, TheHelperThatRunOnceNamesRunsMainAfterTheRestart) {
  SimMachine machine;
  const std::u16string helper = u"C:\\ProgramData\\QOZ Setup\\InUse\\QOZExtraProc.exe";
  testing::PutQozun(machine, helper);
  QozunProcess before(machine, kImage, u"qozun C:\\App\\qozun.dat /PP");
  machine.RegistryTree().SetString(u"HKU\\" + machine.consoleUserSid +
                                       u"\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                   u"qozunQOZRegMod", helper + u" /PROCREG:C:\\ProgramData\\X");
  machine.Restart();
  EXPECT_EQ(before.process().exitCode(), SimMachine::kEndedByShutdown);
  EXPECT_EQ(machine.FindMutex("QOZUNINSTALL"), nullptr);  // abandoned and gone with its handle

  SimProcess* after = nullptr;
  for (const auto& process : machine.Processes())
    if (process->imagePath == helper) after = process.get();
  ASSERT_NE(after, nullptr);
  const RunContext* run = testing::QozunRunOf(*after);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->CommandArguments, u"/PROCREG:C:\\ProgramData\\X");
  EXPECT_EQ(after->exitCode(), 0u);
}

}  // namespace
}  // namespace qoz
