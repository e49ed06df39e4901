// The program launcher on the simulated machine: the three ways of starting a program, the
// wait with its message pumping, exit codes and the restart they may ask for, the automatic
// window state, the silently run setup package, and the console-program test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "processes/IsConsoleProgram.h"
#include "processes/RunProgram.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

using sim::SimFileSystem;
using sim::SimProcess;
using sim::SimProgram;

// Temporary folder from which the simulated uninstaller runs; the bed's process image is built
// from it.
constexpr char16_t kTemp[] = u"C:\\Users\\User\\AppData\\Local\\Temp";
constexpr char16_t kTool[] = u"C:\\App\\tool.exe";        // windowed
constexpr char16_t kConsole[] = u"C:\\App\\console.exe";  // console

// A machine with a running uninstaller and a few programs to start.
struct LauncherBed : testing::ProcessBed {
  // Builds one simulated machine per test, with a windowed program, a console program and a batch
  // file under C:\App, so that every case starts from the same files.
  LauncherBed()
      : ProcessBed(sim::WindowsRelease::k10, true, std::u16string(kTemp) + u"\\qozun.exe") {
    machine.Files().PutExecutable(kTool, 1, 0, SimFileSystem::kSubsystemWindowsGui);
    machine.Files().PutExecutable(kConsole, 1, 0, SimFileSystem::kSubsystemWindowsCui);
    machine.Files().PutText(u"C:\\App\\clean.bat", "@echo off\r\n");
  }

  // Scripts how a started program behaves: the exit code it ends with and how many simulated
  // milliseconds it runs (0 by default).
  void Script(const std::u16string& image, std::uint32_t exitCode, std::uint64_t runMs = 0) {
    machine.ScriptProgram(image, exitCode, runMs);
  }

  // Calls RunProgram with defaults most tests share: ShellExecuteEx, the automatic window state,
  // no extra parameters and no elevation. It passes an empty working folder, so the launcher picks
  // the folder itself.
  bool Run(const std::u16string& line, bool wait, int method = kLaunchShellExecuteEx,
           int windowState = kWindowStateAutomatic, const std::u16string& parameters = u"",
           bool elevate = false) {
    // The empty string is the working folder, so the launcher derives it from the program path.
    return RunProgram(run, line, parameters, u"", wait, windowState, elevate, method, 0);
  }
};

TEST(RunProgram, Methods) {
  struct Case {
    int method;
    bool wait;
    bool result;
    const char16_t* startedLine;  // nullptr: nothing started
    std::uint32_t lastExitCode;
  };
  // Waiting with the plain ShellExecute method is refused and starts nothing. Method values 0 and
  // 4 are outside the three known methods and also fail. Only a waited, successful run records the
  // program's exit code 5.
  const Case cases[] = {
      {kLaunchShellExecuteEx, true, true, u"\"C:\\App\\tool.exe\" /q", 5},
      {kLaunchShellExecuteEx, false, true, u"\"C:\\App\\tool.exe\" /q", 0},
      {kLaunchShellExecute, false, true, u"\"C:\\App\\tool.exe\" /q", 0},
      {kLaunchShellExecute, true, false, nullptr, 0},  // cannot wait: starts nothing
      {kLaunchCreateProcess, true, true, u"\"C:\\App\\tool.exe\" /q", 5},
      {kLaunchCreateProcess, false, true, u"\"C:\\App\\tool.exe\" /q", 0},
      {0, true, false, nullptr, 0},
      {4, false, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << c.method << " wait " << c.wait);
    LauncherBed bed;
    bed.Script(kTool, 5, 2000);
    // Seeds a stale value so that each case proves the launcher overwrites it: with 5 after a
    // wait, with 0 otherwise.
    bed.run.launcher.LastExitCode = 77;
    EXPECT_EQ(bed.Run(u"C:\\App\\tool.exe /q", c.wait, c.method), c.result);
    EXPECT_EQ(bed.run.launcher.LastExitCode, c.lastExitCode);
    const auto started = bed.Started();
    if (c.startedLine == nullptr) {
      EXPECT_TRUE(started.empty());
      continue;
    }
    ASSERT_EQ(started.size(), 1u);
    // The program path comes back quoted, followed by the rest of the line unchanged.
    EXPECT_EQ(ToUtf8(started[0]->commandLine), ToUtf8(c.startedLine));
    EXPECT_TRUE(EqualsIgnoringCase(started[0]->imagePath, kTool));
    EXPECT_EQ(started[0]->currentDirectory, u"C:\\App");  // the program's folder
    EXPECT_EQ(started[0]->startupShowWindow, port::kSwShowNormal);
    // The program has run its 2000 ms only when the launcher waited for it; otherwise it is still
    // running when Run returns.
    EXPECT_EQ(started[0]->running(), !c.wait);
    // The launcher keeps no process handle.
    EXPECT_EQ(bed.process.HandleCount(), 0u);
  }
}

// Shell characters such as &, | and %PATH% reach the program literally, because the line is handed
// to the program itself and never to a command interpreter.
TEST(RunProgram, ArgumentsReachTheProgramAsWrittenWithoutAShell) {
  const char16_t* line = u"C:\\App\\tool.exe \"a b\" & del C:\\x | more %PATH%";
  for (const int method : {kLaunchShellExecuteEx, kLaunchCreateProcess}) {
    LauncherBed bed;
    ASSERT_TRUE(bed.Run(line, true, method));
    const auto started = bed.Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(EqualsIgnoringCase(started[0]->imagePath, kTool));  // not cmd.exe
    EXPECT_EQ(ToUtf8(started[0]->commandLine),
              ToUtf8(u"\"C:\\App\\tool.exe\" \"a b\" & del C:\\x | more %PATH%"));
  }
}

// The ".2" in "App v1.2" must not be read as the end of the program name. The whole path up to
// tool.exe is the program, is quoted because of its spaces, and gives the working folder.
TEST(RunProgram, ADotInAFolderNameDoesNotCutTheProgramPath) {
  const std::u16string program = u"C:\\Program Files\\App v1.2 (x64)\\tool.exe";
  for (const int method : {kLaunchShellExecuteEx, kLaunchCreateProcess}) {
    SCOPED_TRACE(method);
    LauncherBed bed;
    bed.machine.Files().PutExecutable(program, 1, 0);
    ASSERT_TRUE(bed.Run(program + u" /s", true, method));
    const auto started = bed.Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(EqualsIgnoringCase(started[0]->imagePath, program));
    EXPECT_EQ(ToUtf8(started[0]->commandLine), ToUtf8(u"\"" + program + u"\" /s"));
    EXPECT_EQ(started[0]->currentDirectory, u"C:\\Program Files\\App v1.2 (x64)");
  }
}

// An explicit parameter string and working folder win over what the line would give, so "/ignored"
// is dropped and "/given" is used instead.
TEST(RunProgram, ParametersAndWorkingFolderGivenReplaceTheSplitOnes) {
  LauncherBed bed;
  bed.machine.Files().MakeFolders(u"C:\\Work");
  ASSERT_TRUE(RunProgram(bed.run, u"C:\\App\\tool.exe /ignored", u"/given", u"C:\\Work", true,
                         port::kSwShowMinimized, false, kLaunchCreateProcess, 0));
  const auto started = bed.Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(ToUtf8(started[0]->commandLine), ToUtf8(u"\"C:\\App\\tool.exe\" /given"));
  EXPECT_EQ(started[0]->currentDirectory, u"C:\\Work");
  EXPECT_EQ(started[0]->startupShowWindow, port::kSwShowMinimized);
}

// A name without a folder is found on the search path, here in System32. With no folder of its
// own, it inherits the caller's current directory.
TEST(RunProgram, BareProgramNameGetsNoWorkingFolder) {
  for (const int method : {kLaunchShellExecuteEx, kLaunchCreateProcess}) {
    SCOPED_TRACE(method);
    LauncherBed bed;
    bed.machine.Files().PutExecutable(u"C:\\Windows\\System32\\helper.exe", 1, 0);
    ASSERT_TRUE(bed.Run(u"helper.exe /x", true, method));
    const auto started = bed.Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(EqualsIgnoringCase(started[0]->imagePath, u"C:\\Windows\\System32\\helper.exe"));
    // The program runs in the uninstaller's own working folder.
    EXPECT_EQ(started[0]->currentDirectory, bed.process.currentDirectory);
  }
}

// Each bad line is tried with all three methods, and none of them may start a process or show a
// message box; the failure only shows in the false result.
TEST(RunProgram, FailuresStartNothingAndSayFalse) {
  const char16_t* lines[] = {
      u"C:\\App\\missing.exe /q",  // no such program
      u"\"C:\\App\\tool.exe /q",   // a quote without its partner
      u"",                         // nothing at all
      u"C:\\Nowhere\\tool.exe",    // no such folder
  };
  for (const char16_t* line : lines) {
    for (const int method : {kLaunchShellExecuteEx, kLaunchShellExecute, kLaunchCreateProcess}) {
      SCOPED_TRACE(ToUtf8(line));
      LauncherBed bed;
      // ShellExecute runs without a wait, because waiting with it fails for any line; this way the
      // failure can come only from the line itself.
      EXPECT_FALSE(bed.Run(line, method != kLaunchShellExecute, method));
      EXPECT_TRUE(bed.Started().empty());
      EXPECT_TRUE(bed.machine.User().MessageBoxes().empty());
    }
  }
}

// Asking for elevation prompts the user only when the caller is not already elevated. A declined
// prompt makes the run fail and leaves the exit code at 0.
TEST(RunProgram, ElevationAsksTheUserWhoMayDecline) {
  struct Case {
    bool callerElevated;
    bool answer;
    bool result;
    std::size_t prompts;
  };
  const Case cases[] = {
      {false, true, true, 1},
      {false, false, false, 1},
      {true, false, true, 0},  // already elevated: no prompt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.callerElevated << c.answer);
    LauncherBed bed;
    bed.process.elevated = c.callerElevated;
    bed.machine.User().AnswerElevation(c.answer);
    bed.Script(kTool, 4);
    // The stale 9 becomes 4 when the program runs and 0 when the user declines.
    bed.run.launcher.LastExitCode = 9;
    EXPECT_EQ(bed.Run(kTool, true, kLaunchShellExecuteEx, port::kSwShowNormal, u"", true),
              c.result);
    EXPECT_EQ(bed.machine.User().ElevationPrompts().size(), c.prompts);
    EXPECT_EQ(bed.run.launcher.LastExitCode, c.result ? 4u : 0u);
    const auto started = bed.Started();
    ASSERT_EQ(started.size(), c.result ? 1u : 0u);
    if (c.result) {
      EXPECT_TRUE(started[0]->elevated);
    }
  }
}

// A 5500 ms program is waited for with one round of message pumping per second. That gives 6
// rounds, or 7 when the final partial second adds a round, and the simulated clock moves by at
// least the program's run time.
TEST(RunProgram, WaitPumpsMessagesUntilTheProgramEnds) {
  LauncherBed bed;
  bed.Script(kTool, 0, 5500);
  const std::uint64_t before = bed.machine.TickCount();
  ASSERT_TRUE(bed.Run(kTool, true));
  // One round of messages per second of waiting, and the program's time has passed.
  EXPECT_GE(bed.process.pumpRounds, 6u);
  EXPECT_LE(bed.process.pumpRounds, 7u);
  EXPECT_GE(bed.machine.TickCount() - before, 5500u);
  EXPECT_FALSE(bed.Started()[0]->running());
}

// Without a wait the simulated clock does not move and no messages are pumped, even though the
// program runs for a minute.
TEST(RunProgram, WithoutWaitItReturnsAtOnce) {
  LauncherBed bed;
  bed.Script(kTool, 0, 60'000);
  const std::uint64_t before = bed.machine.TickCount();
  ASSERT_TRUE(bed.Run(kTool, false));
  EXPECT_EQ(bed.process.pumpRounds, 0u);
  EXPECT_EQ(bed.machine.TickCount(), before);
  EXPECT_TRUE(bed.Started()[0]->running());
}

// A program that never ends keeps the launcher pumping; only ending it from outside lets Run
// return. Its exit code 1 is recorded as the program's exit code.
TEST(RunProgram, AHangingProgramIsWaitedForUntilSomethingEndsIt) {
  LauncherBed bed;
  SimProgram hanging;
  hanging.hangs = true;
  bed.machine.ScriptProgram(kTool, hanging);
  // The user (or another program) ends it after a while; the launcher has no time limit.
  bed.machine.onPumpMessages = [&](SimProcess& process) {
    if (process.pumpRounds == 30) bed.Started()[0]->Terminate(1);
  };
  ASSERT_TRUE(bed.Run(kTool, true));
  EXPECT_EQ(bed.process.pumpRounds, 30u);
  EXPECT_EQ(bed.run.launcher.LastExitCode, 1u);
}

TEST(RunProgram, ExitCode3010AsksForARestart) {
  struct Case {
    std::uint32_t exitCode;
    bool wait;
    std::int16_t rebootBefore;
    std::int16_t rebootAfter;
  };
  // Only exit code 3010 after a wait raises RebootState from 0 to 1; a value of 2 already there is
  // kept. Without a wait the exit code is unknown, so nothing changes. Codes 0 and 1641 leave the
  // state at 0, and a crash code leaves an earlier 1 as it is.
  const Case cases[] = {
      {3010, true, 0, 1},  {3010, true, 2, 2},  // a required restart stays required
      {3010, false, 0, 0}, {0, true, 0, 0},    {1641, true, 0, 0}, {0xC0000005, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.exitCode << " " << c.wait);
    for (const int method : {kLaunchShellExecuteEx, kLaunchCreateProcess}) {
      LauncherBed bed;
      bed.Script(kTool, c.exitCode, 1500);
      bed.run.RebootState = c.rebootBefore;
      ASSERT_TRUE(bed.Run(kTool, c.wait, method));
      EXPECT_EQ(bed.run.RebootState, c.rebootAfter);
      // An exit code is recorded only when the launcher waited; otherwise it is 0.
      EXPECT_EQ(bed.run.launcher.LastExitCode, c.wait ? c.exitCode : 0u);
    }
  }
}

TEST(RunProgram, AutomaticWindowState) {
  struct Case {
    const char16_t* line;
    int windowState;
    int expected;
  };
  // In the automatic state, batch files and console programs start hidden, while windowed programs
  // and documents start normal. An explicit state is passed through unchanged, whatever the
  // program type.
  const Case cases[] = {
      {u"C:\\App\\clean.bat /y", kWindowStateAutomatic, port::kSwHide},
      {u"C:\\App\\console.exe", kWindowStateAutomatic, port::kSwHide},
      {u"C:\\App\\tool.exe", kWindowStateAutomatic, port::kSwShowNormal},
      {u"C:\\App\\readme.txt", kWindowStateAutomatic, port::kSwShowNormal},  // no program file
      {u"C:\\App\\console.exe", port::kSwShowMaximized, port::kSwShowMaximized},
      {u"C:\\App\\tool.exe", port::kSwHide, port::kSwHide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    LauncherBed bed;
    bed.machine.Files().PutText(u"C:\\App\\readme.txt", "read me");
    bed.machine.Files().PutExecutable(u"C:\\Windows\\notepad.exe", 10, 0);
    // Registers an opener for .txt files so that the document case can start a program at all.
    bed.machine.fileAssociations[u".TXT"] = u"C:\\Windows\\notepad.exe";
    ASSERT_TRUE(bed.Run(c.line, true, kLaunchShellExecuteEx, c.windowState));
    const auto started = bed.Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->startupShowWindow, c.expected);
  }
}

// A batch file is started through cmd.exe with the quoted batch path and its arguments in the
// command line. The interpreter's exit code 6 is what the launcher records.
TEST(RunProgram, BatchFileRunsThroughTheCommandInterpreter) {
  LauncherBed bed;
  bed.Script(u"C:\\App\\clean.bat", 6);
  ASSERT_TRUE(bed.Run(u"C:\\App\\clean.bat /y", true));
  const auto started = bed.Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(EqualsIgnoringCase(started[0]->imagePath, u"C:\\Windows\\System32\\cmd.exe"));
  EXPECT_TRUE(Contains(started[0]->commandLine, u"\"C:\\App\\clean.bat\" /y"));
  EXPECT_EQ(bed.run.launcher.LastExitCode, 6u);
}

// Console programs are told apart by their executable header, not by their extension. A CUI
// subsystem, subsystem 0, a .bat file and a .com file count as console programs. A GUI program, a
// text file, a non-executable named .exe, a missing file and a folder do not.
TEST(IsConsoleProgram, ByTheExecutableHeader) {
  sim::SimMachine machine;
  SimFileSystem& files = machine.Files();
  files.PutExecutable(u"C:\\P\\console.exe", 1, 0, SimFileSystem::kSubsystemWindowsCui);
  files.PutExecutable(u"C:\\P\\window.exe", 1, 0, SimFileSystem::kSubsystemWindowsGui);
  files.PutExecutable(u"C:\\P\\dos.exe", 1, 0, 0);
  files.PutText(u"C:\\P\\run.bat", "@echo off");
  files.PutFile(u"C:\\P\\edit.com", {0xB4, 0x4C});
  // A text file that starts like an executable header still does not count, because of its
  // extension.
  files.PutText(u"C:\\P\\notes.txt", "MZ");
  files.PutText(u"C:\\P\\fake.exe", "not a program");
  Port& port = machine.CreateProcess(u"C:\\P\\qozun.exe", u"qozun.exe").port();
  const std::pair<const char16_t*, bool> cases[] = {
      {u"C:\\P\\console.exe", true}, {u"C:\\P\\window.exe", false},  {u"C:\\P\\dos.exe", true},
      {u"C:\\P\\run.bat", true},     {u"C:\\P\\edit.com", true},     {u"C:\\P\\notes.txt", false},
      {u"C:\\P\\fake.exe", false},   {u"C:\\P\\missing.exe", false}, {u"C:\\P", false},
  };
  for (const auto& [path, console] : cases)
    EXPECT_EQ(IsConsoleProgram(port, path), console) << ToUtf8(path);
  // When the shell file-information call fails, the check answers false even for a real console
  // program.
  machine.Faults().Fail(sim::SimCall::SHGetFileInfoW, winerr::kAccessDenied);
  EXPECT_FALSE(IsConsoleProgram(port, u"C:\\P\\console.exe"));
}

}  // namespace
}  // namespace qoz
