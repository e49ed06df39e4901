// The simulated machine starts programs as Windows does: which file a command line names, and
// the errors of a start that cannot happen.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

TEST(SimPrograms, CreateProcessFindsTheProgramAsWindowsDoes) {
  struct Case {
    const char16_t* line;
    const char16_t* workingFolder;
    const char16_t* image;  // nullptr: fails
    std::uint32_t error;
  };
  // How to read the rows: unquoted "C:\Tools\prog arg" ends the name at the blank, adds ".exe" and
  // finds prog.exe. The bare "helper" is found in System32, and a .bat starts cmd.exe. A text file
  // exists but is no program, so it gives kBadExeFormat. A working folder that is missing or is a
  // file gives kDirectory even though the program exists.
  const Case cases[] = {
      {u"C:\\Program Files\\My App\\tool.exe /x", u"", u"C:\\Program Files\\My App\\tool.exe", 0},
      {u"C:\\Tools\\prog arg", u"", u"C:\\Tools\\prog.exe", 0},  // ".exe" added
      {u"\"C:\\Tools\\prog\" arg", u"", u"C:\\Tools\\prog.exe", 0},
      {u"helper /q", u"", u"C:\\Windows\\System32\\helper.exe", 0},  // searched for
      {u"C:\\Tools\\run.bat x", u"", u"C:\\Windows\\System32\\cmd.exe", 0},
      {u"C:\\Tools\\missing.exe", u"", nullptr, winerr::kFileNotFound},
      {u"\"C:\\No\\x.exe\"", u"", nullptr, winerr::kFileNotFound},
      {u"C:\\Tools\\notes.txt", u"", nullptr, winerr::kBadExeFormat},
      {u"C:\\Tools\\prog.exe", u"C:\\No", nullptr, winerr::kDirectory},
      {u"C:\\Tools\\prog.exe", u"C:\\Tools\\notes.txt", nullptr, winerr::kDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    SimMachine machine;
    machine.Files().PutExecutable(u"C:\\Program Files\\My App\\tool.exe", 1, 0);
    machine.Files().PutExecutable(u"C:\\Tools\\prog.exe", 1, 0);
    machine.Files().PutExecutable(u"C:\\Windows\\System32\\helper.exe", 1, 0);
    machine.Files().PutText(u"C:\\Tools\\run.bat", "@echo off");
    machine.Files().PutText(u"C:\\Tools\\notes.txt", "text");
    SimProcess& caller = machine.CreateProcess(u"C:\\Caller\\qozun.exe", u"qozun.exe");
    port::ProcessStart start;
    start.commandLine = c.line;
    start.workingFolder = c.workingFolder;
    const auto started = caller.port().programs.CreateProcessW(start);
    // For a success row the error must be 0, so this one check covers both kinds of row.
    ASSERT_EQ(started.error, c.error);
    if (c.image == nullptr) continue;
    const SimProcess* process = machine.FindProcess(started.value.processId);
    ASSERT_NE(process, nullptr);
    // Only the case of the image path is left free. The started process's parent must be the
    // caller.
    EXPECT_TRUE(EqualsIgnoringCase(process->imagePath, c.image)) << ToUtf8(process->imagePath);
    EXPECT_EQ(process->parentPid, caller.pid());
  }
}

// Here the blank-separated pieces are tried from the first blank on. "C:\Program" plus ".exe"
// exists, so it wins over the full path.
TEST(SimPrograms, AnUnquotedPathRunsTheFirstProgramItsBlanksLeadTo) {
  // As on Windows: "C:\Program Files\My App\tool.exe" unquoted starts C:\Program.exe when
  // there is one.
  SimMachine machine;
  machine.Files().PutExecutable(u"C:\\Program Files\\My App\\tool.exe", 1, 0);
  machine.Files().PutExecutable(u"C:\\Program.exe", 1, 0);
  SimProcess& caller = machine.CreateProcess(u"C:\\Caller\\qozun.exe", u"qozun.exe");
  port::ProcessStart start;
  start.commandLine = u"C:\\Program Files\\My App\\tool.exe";
  const auto started = caller.port().programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok());
  EXPECT_EQ(machine.FindProcess(started.value.processId)->imagePath, u"C:\\Program.exe");
}

// The wait with a 1000 ms timeout moves the virtual clock, as the numbers show. After 1000 + 1499
// = 2499 ms the 2500 ms program is still running. One more millisecond ends it with exit code 42.
TEST(SimPrograms, AProgramEndsWhenItsTimeHasPassed) {
  SimMachine machine;
  machine.Files().PutExecutable(u"C:\\Tools\\prog.exe", 1, 0);
  SimProgram program;
  program.exitCode = 42;
  program.runMs = 2500;
  // The scripted path is matched without regard to case, so this lower-case name still scripts
  // C:\Tools\prog.exe.
  machine.ScriptProgram(u"c:\\tools\\PROG.EXE", program);
  SimProcess& caller = machine.CreateProcess(u"C:\\Caller\\qozun.exe", u"qozun.exe");
  port::Programs& programs = caller.port().programs;
  port::ProcessStart start;
  start.commandLine = u"C:\\Tools\\prog.exe";
  const auto started = programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok());
  const Handle process = started.value.process;
  EXPECT_EQ(programs.WaitForSingleObject(process, 1000), port::kWaitTimeout);
  // While the program runs, reading its exit code gives kStillActive instead of failing.
  EXPECT_EQ(programs.GetExitCodeProcess(process).value, port::kStillActive);
  machine.Advance(1499);
  EXPECT_TRUE(machine.FindProcess(started.value.processId)->running());
  machine.Advance(1);
  EXPECT_EQ(programs.WaitForSingleObject(process, 0), port::kWaitObject0);
  EXPECT_EQ(programs.GetExitCodeProcess(process).value, 42u);
  EXPECT_TRUE(caller.port().system.CloseHandle(process).ok());
  // Once the handle is closed, waiting on it fails instead of reporting the ended process.
  EXPECT_EQ(programs.WaitForSingleObject(process, 0), port::kWaitFailed);
}

}  // namespace
}  // namespace qoz::sim
