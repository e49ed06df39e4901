// port::Programs against the simulated machine and Windows: starting the probe program by
// CreateProcessW, ShellExecuteExW and ShellExecuteW, waiting for it, its exit code, what it
// received as command line and working folder, ending it with TerminateProcess, the start
// failures, and the shell's executable type of console and windowed programs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "processes/RunProgram.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

// Shorthand for the target's port, used by every test and helper here.
Port& P() { return *Target().port; }

// The folder of the test program, where the probes lie beside it.
std::u16string ProbeFolder() {
  // The probes lie in the scratch folder's parent: "D:\build\scratch" gives "D:\build".
  const std::u16string& scratch = Target().scratchFolder;
  return scratch.substr(0, scratch.rfind(u'\\'));
}
std::u16string ConsoleProbe() { return ProbeFolder() + u"\\exit_probe.exe"; }
std::u16string WindowedProbe() { return ProbeFolder() + u"\\exit_probe_window.exe"; }

// The probe's record: its command line and its working folder; empty when not (yet) there.
struct Record {
  // The probe's first line: the command line exactly as it received it.
  std::u16string commandLine;
  // Everything after the first newline: the folder the probe ran in.
  std::u16string workingFolder;
};
std::optional<Record> ReadRecord(const std::u16string& path) {
  const Result<Handle> file =
      P().files.CreateFileW(path, port::kGenericRead, port::kFileShareRead, port::kOpenExisting, 0);
  // A record that cannot be opened yet counts as absent, which is what lets AwaitRecord poll.
  if (!file.ok()) return std::nullopt;
  std::vector<std::uint8_t> bytes(4096);
  // At most 4096 bytes are read; the vector is cut to the bytes actually read before decoding them
  // as UTF-16LE.
  const Result<std::uint32_t> read = P().files.ReadFile(file.value, bytes.data(), 4096);
  (void)P().system.CloseHandle(file.value);
  if (!read.ok()) return std::nullopt;
  bytes.resize(read.value);
  const std::u16string text = FromUtf16LeBytes(bytes);
  const std::size_t lineEnd = text.find(u'\n');
  // Without a newline the record is taken as only partly written and reported as absent.
  if (lineEnd == std::u16string::npos) return std::nullopt;
  return Record{text.substr(0, lineEnd), text.substr(lineEnd + 1)};
}

// Reads the record once the probe has written it (ShellExecuteW gives no process to wait for).
std::optional<Record> AwaitRecord(const std::u16string& path) {
  // 200 attempts 50 ms apart give the probe about ten seconds to write its record.
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (auto record = ReadRecord(path)) return record;
    P().clock.Sleep(50);
  }
  return std::nullopt;
}

std::uint32_t WaitAndExitCode(Handle process) {
  // Up to 20 s for the program to end; the exit code is read even when the wait did not end it,
  // and the failed check is reported.
  EXPECT_EQ(P().programs.WaitForSingleObject(process, 20000), port::kWaitObject0);
  const Result<std::uint32_t> code = P().programs.GetExitCodeProcess(process);
  EXPECT_TRUE(code.ok()) << code.error;
  return code.value;
}

TEST(ProgramsConformance, CreateProcessPassesTheLineAndFolderAndGivesTheExitCode) {
  const std::u16string record = Target().scratchFolder + u"\\create.rec";
  port::ProcessStart start;
  // The probe's first argument becomes its exit code, and /record: names the file it writes its
  // command line and folder into.
  start.commandLine = u"\"" + ConsoleProbe() + u"\" 7 /record:" + record;
  start.workingFolder = Target().scratchFolder;
  start.useShowWindow = true;
  // The window is hidden only because useShowWindow is set alongside showWindow.
  start.showWindow = port::kSwHide;
  const Result<port::StartedProcess> started = P().programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok()) << started.error;
  EXPECT_NE(started.value.processId, 0u);
  EXPECT_EQ(WaitAndExitCode(started.value.process), 7u);
  EXPECT_TRUE(P().system.CloseHandle(started.value.process).ok());

  // The process has ended by now, so the record is read once without polling.
  const auto received = ReadRecord(record);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(ToUtf8(received->commandLine), ToUtf8(start.commandLine));
  EXPECT_TRUE(EqualsIgnoringCase(received->workingFolder, Target().scratchFolder))
      << ToUtf8(received->workingFolder);
  (void)P().files.DeleteFileW(record);
}

TEST(ProgramsConformance, RunningProgramTimesOutThenEnds) {
  port::ProcessStart start;
  // /sleep:1500 keeps the probe running long enough for the zero-wait check, and ends it with 3
  // afterwards.
  start.commandLine = u"\"" + ConsoleProbe() + u"\" 3 /sleep:1500";
  const Result<port::StartedProcess> started = P().programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok()) << started.error;
  const Handle process = started.value.process;
  // A zero timeout only polls: the still-running program answers with a timeout, and its exit code
  // reads kStillActive.
  EXPECT_EQ(P().programs.WaitForSingleObject(process, 0), port::kWaitTimeout);
  const Result<std::uint32_t> running = P().programs.GetExitCodeProcess(process);
  ASSERT_TRUE(running.ok());
  EXPECT_EQ(running.value, port::kStillActive);
  EXPECT_EQ(WaitAndExitCode(process), 3u);
  EXPECT_TRUE(P().system.CloseHandle(process).ok());
}

TEST(ProgramsConformance, TerminatedProgramEndsWithTheGivenCode) {
  port::ProcessStart start;
  // The 60-second sleep keeps the probe alive through both attempts to end it.
  start.commandLine = u"\"" + ConsoleProbe() + u"\" 3 /sleep:60000";
  const Result<port::StartedProcess> started = P().programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok()) << started.error;

  // A handle without the right to terminate cannot end it.
  const Result<Handle> limited =
      P().processes.OpenProcess(port::kProcessQueryLimitedInformation, started.value.processId);
  ASSERT_TRUE(limited.ok()) << limited.error;
  const Status refused = P().processes.TerminateProcess(limited.value, 77);
  // A query-only handle is refused with access denied, and the process keeps running.
  EXPECT_EQ(refused.error, winerr::kAccessDenied);
  EXPECT_TRUE(P().system.CloseHandle(limited.value).ok());

  const Result<Handle> killer =
      P().processes.OpenProcess(port::kProcessTerminate, started.value.processId);
  ASSERT_TRUE(killer.ok()) << killer.error;
  // With the right to terminate, the given code 77 replaces the 3 the probe would have returned.
  EXPECT_TRUE(P().processes.TerminateProcess(killer.value, 77).ok());
  EXPECT_TRUE(P().system.CloseHandle(killer.value).ok());
  EXPECT_EQ(WaitAndExitCode(started.value.process), 77u);
  EXPECT_TRUE(P().system.CloseHandle(started.value.process).ok());
}

// The program that opens a file: none for a missing file, none for an extension nothing is
// registered for.
TEST(ProgramsConformance, FindExecutableFailsForMissingAndUnassociatedFiles) {
  const std::u16string scratch = Target().scratchFolder;
  EXPECT_EQ(P().programs.FindExecutableW(scratch + u"\\none.html").error, 2u);
  // The file is created first so the failure comes from the unregistered extension, not from a
  // missing file.
  const std::u16string odd = scratch + u"\\probe.qozunassociated";
  const Result<Handle> file =
      P().files.CreateFileW(odd, port::kGenericWrite, 0, port::kCreateAlways, 0);
  ASSERT_TRUE(file.ok()) << file.error;
  (void)P().system.CloseHandle(file.value);
  // The two expected errors differ, so each cause is told apart.
  EXPECT_EQ(P().programs.FindExecutableW(odd).error, 31u);
  (void)P().files.DeleteFileW(odd);
}

TEST(ProgramsConformance, CreateProcessFailures) {
  const std::u16string scratch = Target().scratchFolder;
  // One start failure: a label for the trace, the command line, the working folder (empty for
  // none) and the error expected.
  struct Case {
    const char* what;
    std::u16string commandLine;
    std::u16string workingFolder;
    std::uint32_t error;
  };
  const Case cases[] = {
      {"missing program", u"\"" + scratch + u"\\none.exe\" 1", u"", winerr::kFileNotFound},
      // A missing folder is no ERROR_PATH_NOT_FOUND here: the program is not found.
      {"missing folder", u"\"" + scratch + u"\\no folder\\none.exe\"", u"", winerr::kFileNotFound},
      {"working folder that is a file", u"\"" + ConsoleProbe() + u"\" 1", Target().scratchFile,
       winerr::kDirectory},
      {"working folder missing", u"\"" + ConsoleProbe() + u"\" 1", scratch + u"\\none",
       winerr::kDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port::ProcessStart start;
    start.commandLine = c.commandLine;
    start.workingFolder = c.workingFolder;
    const Result<port::StartedProcess> started = P().programs.CreateProcessW(start);
    EXPECT_EQ(started.error, c.error);
    // Should a case start anyway, its handle is closed so the loop leaks nothing.
    if (started.ok()) (void)P().system.CloseHandle(started.value.process);
  }
}

TEST(ProgramsConformance, UnquotedProgramPathWithBlanksIsFoundByItsPrefixes) {
  // "<folder>\blank dir\exit_probe.exe 4" is found although the folder has a blank in it:
  // Windows tries "<folder>\blank" first, then the longer texts.
  const std::u16string folder = Target().scratchFolder + u"\\blank dir";
  ASSERT_TRUE(P().files.CreateDirectoryW(folder).ok());
  const std::u16string copy = folder + u"\\exit_probe.exe";
  ASSERT_TRUE(P().files.CopyFileW(ConsoleProbe(), copy, false).ok());
  port::ProcessStart start;
  // Unquoted on purpose, so the blank inside the folder name is what gets tested.
  start.commandLine = copy + u" 4";
  const Result<port::StartedProcess> started = P().programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok()) << started.error;
  EXPECT_EQ(WaitAndExitCode(started.value.process), 4u);
  (void)P().system.CloseHandle(started.value.process);
  (void)P().files.DeleteFileW(copy);
  (void)P().files.RemoveDirectoryW(folder);
}

TEST(ProgramsConformance, ShellExecuteExOpenPassesParametersAndDirectory) {
  const std::u16string record = Target().scratchFolder + u"\\shell.rec";
  port::ShellExecution execution;
  execution.verb = u"open";
  execution.file = ConsoleProbe();
  // The quoted "two words" must reach the probe unchanged, quotes included.
  execution.parameters = u"9 \"two words\" /record:" + record;
  execution.directory = Target().scratchFolder;
  execution.show = port::kSwHide;
  const Result<Handle> started = P().programs.ShellExecuteExW(execution);
  ASSERT_TRUE(started.ok()) << started.error;
  ASSERT_NE(started.value, 0u);
  EXPECT_EQ(WaitAndExitCode(started.value), 9u);
  EXPECT_TRUE(P().system.CloseHandle(started.value).ok());

  const auto received = ReadRecord(record);
  ASSERT_TRUE(received.has_value());
  // The shell quotes the program; the parameters follow as written.
  const std::string line = ToUtf8(received->commandLine);
  // Only the end of the line is compared: it must be a blank followed by the parameters exactly as
  // written, whatever the shell put in front.
  const std::string expectedEnd = " " + ToUtf8(execution.parameters);
  ASSERT_GE(line.size(), expectedEnd.size());
  EXPECT_EQ(line.substr(line.size() - expectedEnd.size()), expectedEnd) << line;
  EXPECT_TRUE(EqualsIgnoringCase(received->workingFolder, Target().scratchFolder))
      << ToUtf8(received->workingFolder);
  (void)P().files.DeleteFileW(record);
}

TEST(ProgramsConformance, ShellExecuteExOfAMissingFileFails) {
  port::ShellExecution execution;
  execution.verb = u"open";
  execution.file = Target().scratchFolder + u"\\none.exe";
  const Result<Handle> started = P().programs.ShellExecuteExW(execution);
  EXPECT_EQ(started.error, winerr::kFileNotFound);
}

TEST(ProgramsConformance, ShellExecuteStartsWithoutAHandle) {
  const std::u16string record = Target().scratchFolder + u"\\plain.rec";
  // ShellExecuteW answers with a number above 32 on success and gives no process handle, so the
  // record is polled for.
  const std::uintptr_t result =
      P().programs.ShellExecuteW(u"Open", WindowedProbe(), u"0 /record:" + record,
                                 Target().scratchFolder, port::kSwShowNormal);
  EXPECT_GT(result, 32u);
  const auto received = AwaitRecord(record);
  ASSERT_TRUE(received.has_value());
  // The record proves the windowed probe itself ran; only its name is checked, in upper case.
  EXPECT_TRUE(Contains(UpperCase(received->commandLine), u"EXIT_PROBE_WINDOW.EXE"));
  // The probe may still hold its record open for a moment.
  for (int attempt = 0; attempt < 100 && !P().files.DeleteFileW(record).ok(); ++attempt)
    P().clock.Sleep(50);

  // A missing program answers 32 or less.
  EXPECT_LE(P().programs.ShellExecuteW(u"Open", Target().scratchFolder + u"\\none.exe", u"", u"",
                                       port::kSwShowNormal),
            32u);
}

TEST(ProgramsConformance, ExecutableTypeOfConsoleAndWindowedPrograms) {
  const std::uintptr_t console = P().programs.SHGetFileInfoExeType(ConsoleProbe());
  EXPECT_EQ(console, 0x4550u);  // "PE", no Windows version
  const std::uintptr_t windowed = P().programs.SHGetFileInfoExeType(WindowedProbe());
  // The low 16 bits hold the same value as the console probe's; the high bits must be nonzero.
  EXPECT_EQ(windowed & 0xFFFF, 0x4550u);
  EXPECT_NE(windowed >> 16, 0u);  // the Windows version it asks for
  // A file that is no program gives 0.
  EXPECT_EQ(P().programs.SHGetFileInfoExeType(Target().scratchFile), 0u);
  // Windows counts a batch file as an MS-DOS program.
  const std::u16string batch = Target().scratchFolder + u"\\run.bat";
  const Result<Handle> file =
      P().files.CreateFileW(batch, port::kGenericWrite, 0, port::kCreateAlways, 0);
  ASSERT_TRUE(file.ok()) << file.error;
  // One line of batch text is written so the file is a runnable batch file.
  const std::string text = "@exit 0\r\n";
  (void)P().files.WriteFile(file.value, reinterpret_cast<const std::uint8_t*>(text.data()),
                            static_cast<std::uint32_t>(text.size()));
  (void)P().system.CloseHandle(file.value);
  const std::uintptr_t batchType = P().programs.SHGetFileInfoExeType(batch);
  if (Target().wine) {
    // Wine differs from Windows: its SHGFI_EXETYPE knows no batch files and answers 0.
    EXPECT_EQ(batchType, 0u);
  } else {
    EXPECT_EQ(batchType, 0x5A4Du);
  }
  (void)P().files.DeleteFileW(batch);
  // A missing file gives 0 as well.
  EXPECT_EQ(P().programs.SHGetFileInfoExeType(Target().scratchFolder + u"\\none.exe"), 0u);
}

TEST(ProgramsConformance, LauncherWaitsForTheProgramAndTakesItsExitCode) {
  // Both launch methods must wait for the program and take its exit code.
  for (const int method : {kLaunchShellExecuteEx, kLaunchCreateProcess}) {
    SCOPED_TRACE(method);
    RunContext run(P());
    // Exit code 3010 after a 1200 ms sleep, so the launcher has to wait before it can read the
    // code.
    const std::u16string line = u"\"" + ConsoleProbe() + u"\" 3010 /sleep:1200";
    ASSERT_TRUE(RunProgram(run, line, u"", u"", true, kWindowStateAutomatic, false, method, 0));
    EXPECT_EQ(run.launcher.LastExitCode, 3010u);
    // After exit code 3010, both methods leave RebootState at 1.
    EXPECT_EQ(run.RebootState, 1);
  }
}

}  // namespace
}  // namespace qoz::testing
