// An executable is a file on the simulated machine: its version, its resources, its scripted
// behaviour and the program entry it runs go wherever the file goes, and a process of it runs
// what the file carries.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "tests/support/QozunResources.h"

namespace qoz::sim {
namespace {

// The folder name holds a space, which is why ExitCodeOf wraps the path in quotes when it builds a
// command line.
constexpr char16_t kTool[] = u"C:\\Program Files\\App\\tool.exe";
const port::ResourceId kRcData = port::ResourceId::Number(port::kRtRcData);
// Every table lookup in this file uses the resource type kRcData and the name kTable, so the
// resources put on an image must be stored under this same pair to be found.
const port::ResourceId kTable = port::ResourceId::Number(20);

// A machine with a drive D: and a tool of version 3.1 that carries a resource and a script.
struct ToolBed {
  SimMachine machine;
  // This member is declared after machine, so the machine is already built when this initialiser
  // creates the process; the shell is the process that copies and moves the tool.
  SimProcess& shell = machine.CreateProcess(u"C:\\Windows\\explorer.exe", u"explorer.exe");

  ToolBed() {
    machine.Files().AddDrive(u'D');
    machine.Files().PutExecutable(kTool, 3, 1);
    machine.PutResource(kTool, kRcData, kTable, {1, 2, 3});
    // The script makes the tool end with exit code 9, which every copy or moved file must still
    // report.
    machine.ScriptProgram(kTool, 9, 0);
  }

  // The resource as a process of the image at `path` loads it.
  Result<std::vector<std::uint8_t>> LoadTable(const std::u16string& path) {
    // The image path is also the command line. Each call starts a new process of the file, so the
    // table read is what the file at `path` carries at that moment.
    return machine.CreateProcess(path, path).port().resources.LoadModuleResource(kRcData, kTable);
  }

  // A process that runs now (the shell ends with a restart).
  SimProcess& Someone() { return machine.CreateProcess(u"C:\\Windows\\notepad.exe", u"notepad"); }

  // The exit code of the program at `path` when another process starts it.
  std::optional<std::uint32_t> ExitCodeOf(const std::u16string& path) {
    port::ProcessStart start;
    start.commandLine = u"\"" + path + u"\"";
    // The start comes from a new process because the shell may have ended in a restart.
    const auto started = Someone().port().programs.CreateProcessW(start);
    // nullopt tells a failed start apart from any exit code.
    if (!started.ok()) return std::nullopt;
    // The exit code is read straight after the call returns, so the program must already have run
    // to its end by then.
    return machine.FindProcess(started.value.processId)->exitCode();
  }
};

TEST(SimExecutableFile, ResourcesVersionAndScriptTravelWithTheFile) {
  struct Case {
    const char* how;
    std::u16string target;
    bool sourceStays;
  };
  // Each case moves the tool to its target by a different route. sourceStays is true only for the
  // copy, because each of the three moves takes the source away.
  const Case cases[] = {
      {"CopyFileW", u"C:\\Users\\User\\AppData\\Local\\Temp\\tool.exe", true},
      {"MoveFileExW", u"C:\\Program Files\\App\\renamed.exe", false},
      {"MoveFileExW to another drive", u"D:\\tool.exe", false},
      {"MoveFileExW at restart", u"C:\\Tools\\later.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ToolBed bed;
    // Only the restart case needs C:\Tools, as the target folder of its delayed move.
    bed.machine.Files().MakeFolders(u"C:\\Tools");
    port::FileSystem& files = bed.shell.port().files;
    const std::string how = c.how;
    if (how == "CopyFileW") {
      ASSERT_TRUE(files.CopyFileW(kTool, c.target, true).ok());
    } else if (how == "MoveFileExW at restart") {
      // This call only records the rename. Nothing moves until Restart carries it out.
      ASSERT_TRUE(files.MoveFileExW(kTool, c.target, port::kMoveFileDelayUntilReboot).ok());
      bed.machine.Restart();
    } else {
      // kMoveFileCopyAllowed matters only for the D: case, where the file crosses volumes. On C:
      // the move is a plain rename.
      ASSERT_TRUE(files.MoveFileExW(kTool, c.target, port::kMoveFileCopyAllowed).ok());
    }
    EXPECT_EQ(bed.machine.Files().FileExists(kTool), c.sourceStays);
    // The version is asked from a new process because the shell does not outlive the restart case.
    const auto version = bed.Someone().port().system.GetFixedFileVersion(c.target);
    ASSERT_TRUE(version.ok()) << version.error;
    // 0x00030001 is the version 3.1 from ToolBed: the major number sits in the high 16 bits and
    // the minor number in the low 16 bits.
    EXPECT_EQ(version.value.fileVersionMS, 0x00030001u);
    const auto table = bed.LoadTable(c.target);
    ASSERT_TRUE(table.ok()) << table.error;
    EXPECT_EQ(table.value, (std::vector<std::uint8_t>{1, 2, 3}));
    // Exit code 9 comes from the script set in ToolBed, so the script went with the file.
    EXPECT_EQ(bed.ExitCodeOf(c.target), 9u);
  }
}

TEST(SimExecutableFile, ACopyOfQozunInTempLoadsItsTranslationTable) {
  SimMachine machine;
  const std::u16string image = u"C:\\Program Files\\App\\qozun.exe";
  const std::u16string copy = u"C:\\Users\\User\\AppData\\Local\\Temp\\qozun.exe";
  machine.Files().PutExecutable(image, 1, 0);
  testing::PutQozunResources(machine, image);
  SimProcess& qozun = machine.CreateProcess(image, image);
  // false allows the copy to overwrite. The Temp copy is then started as an image of its own.
  ASSERT_TRUE(qozun.port().files.CopyFileW(image, copy, false).ok());

  SimProcess& started = machine.CreateProcess(copy, copy);
  const auto table = started.port().resources.LoadModuleResource(kRcData, kTable);
  ASSERT_TRUE(table.ok()) << table.error;
  // The table is compared with what the original image loads rather than with a literal, so the
  // check holds whatever PutQozunResources stores.
  EXPECT_EQ(table.value, qozun.port().resources.LoadModuleResource(kRcData, kTable).value);
}

TEST(SimExecutableFile, ReplacingTheFileReplacesWhatItCarries) {
  ToolBed bed;
  const std::u16string other = u"C:\\Program Files\\App\\other.exe";
  bed.machine.Files().PutExecutable(other, 7, 0);
  // other starts out with version 7 and table {7}, so anything of its own that survives the copy
  // would show in the checks below.
  bed.machine.PutResource(other, kRcData, kTable, {7});
  port::FileSystem& files = bed.shell.port().files;

  // A copy over another executable: the target now carries the source's.
  ASSERT_TRUE(files.CopyFileW(kTool, other, false).ok());
  // {1, 2, 3} and exit code 9 are the tool's values, which have taken the place of other's {7}.
  EXPECT_EQ(bed.LoadTable(other).value, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(bed.ExitCodeOf(other), 9u);

  // Written anew: the old program is gone with its bytes.
  const auto handle = files.CreateFileW(kTool, port::kGenericWrite, 0, port::kCreateAlways, 0);
  ASSERT_TRUE(handle.ok());
  // kCreateAlways has emptied the file, and closing the handle leaves an empty file behind.
  ASSERT_TRUE(bed.shell.port().system.CloseHandle(handle.value).ok());
  // The file still exists, but being empty it carries no resource and no version, so both lookups
  // report kResourceDataNotFound.
  EXPECT_EQ(bed.LoadTable(kTool).error, winerr::kResourceDataNotFound);
  EXPECT_EQ(bed.shell.port().system.GetFixedFileVersion(kTool).error,
            winerr::kResourceDataNotFound);
}

// --- Program entries ---------------------------------------------------------------------------

// A machine whose "probe" entry records the processes it ran in and ends with the exit code
// its command line ends with; "stay" returns, as a dialog that stays open.
struct EntryBed {
  SimMachine machine;
  SimProcess& starter = machine.CreateProcess(u"C:\\Setup\\setup.exe", u"setup.exe");
  // Holds pids in the order the entries ran; a nested start appends its pid after its parent's.
  std::vector<std::uint32_t> ranIn;

  EntryBed() {
    // Both entries capture this, so the bed must stay where it was built for as long as the
    // machine can run them.
    machine.AddProgramEntry("probe", [this](SimProcess& process) {
      ranIn.push_back(process.pid());
      const std::u16string& line = process.commandLine;
      // Only the last character of the command line is read, as a digit: for "probe.exe 5", u'5' -
      // u'0' = 5. So exit codes here range from 0 to 9.
      process.port().system.ExitProcess(static_cast<std::uint32_t>(line.back() - u'0'));
    });
    // This entry never calls ExitProcess, so its process is still running after the entry returns.
    machine.AddProgramEntry("stay",
                            [this](SimProcess& process) { ranIn.push_back(process.pid()); });
    // A mark ties an image path to an entry name; starting that path runs the entry in the new
    // process.
    machine.MarkProgramEntry(u"C:\\Probe\\probe.exe", "probe");
    machine.MarkProgramEntry(u"C:\\Probe\\stay.exe", "stay");
    starter.elevated = false;  // so that "runas" asks
  }
};

TEST(SimProgramEntry, EveryWayOfStartingRunsTheEntryBeforeTheCallReturns) {
  struct Case {
    std::string way;
    bool elevated;  // the started process has the full token
  };
  const Case cases[] = {{"CreateProcessW", false},
                        {"CreateProcessWithTokenW", true},
                        {"ShellExecuteExW", false},
                        {"ShellExecuteExW runas", true}};
  for (const auto& [way, elevated] : cases) {
    SCOPED_TRACE(way);
    EntryBed bed;
    port::Programs& programs = bed.starter.port().programs;
    port::ProcessStart start;
    start.commandLine = u"C:\\Probe\\probe.exe 5";
    Handle process = 0;
    if (way == "CreateProcessW") {
      const auto started = programs.CreateProcessW(start);
      ASSERT_TRUE(started.ok()) << started.error;
      process = started.value.process;
    } else if (way == "CreateProcessWithTokenW") {
      // The starter is raised first so that it can hand out a user token; the child started this
      // way must come out elevated.
      bed.starter.elevated = true;
      const Handle token = bed.machine.GiveUserToken(bed.starter, bed.machine.defaultUserSid);
      const auto started = programs.CreateProcessWithTokenW(token, start);
      ASSERT_TRUE(started.ok()) << started.error;
      process = started.value.process;
    } else {
      port::ShellExecution execution;
      // runas from the unelevated starter asks for elevation, and the case expects the child to
      // come out elevated.
      execution.verb = way == "ShellExecuteExW" ? u"open" : u"runas";
      execution.file = u"C:\\Probe\\probe.exe";
      // The parameters make a command line ending in 5, which the probe turns into exit code 5.
      execution.parameters = u"5";
      const auto started = programs.ShellExecuteExW(execution);
      ASSERT_TRUE(started.ok()) << started.error;
      process = started.value;
    }
    // Exactly one child, whose pid is the only one in ranIn, shows that the entry ran once and in
    // the new process, not in the starter.
    const std::vector<SimProcess*> children = bed.machine.StartedBy(bed.starter.pid());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(bed.ranIn, std::vector<std::uint32_t>{children[0]->pid()});
    EXPECT_EQ(children[0]->exitCode(), 5u);
    EXPECT_EQ(programs.GetExitCodeProcess(process).value, 5u);
    EXPECT_TRUE(bed.starter.running());
    EXPECT_EQ(children[0]->elevated, elevated);
  }
}

TEST(SimProgramEntry, AnEntryThatReturnsLeavesItsProcessRunningAndEntriesNest) {
  EntryBed bed;
  // "stay" starts a probe, which ends, and stays itself.
  bed.machine.AddProgramEntry("stay", [&bed](SimProcess& process) {
    bed.ranIn.push_back(process.pid());
    port::ProcessStart start;
    start.commandLine = u"C:\\Probe\\probe.exe 3";
    // If this ASSERT fails, it returns from the lambda only, not from the test.
    ASSERT_TRUE(process.port().programs.CreateProcessW(start).ok());
  });
  port::ProcessStart start;
  start.commandLine = u"C:\\Probe\\stay.exe";
  const auto started = bed.starter.port().programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok());
  SimProcess* stay = bed.machine.FindProcess(started.value.processId);
  const std::vector<SimProcess*> grandchildren = bed.machine.StartedBy(stay->pid());
  ASSERT_EQ(grandchildren.size(), 1u);
  // stay's pid comes first because stay records it before starting the probe, whose entry then
  // runs to its end inside that call.
  EXPECT_EQ(bed.ranIn, (std::vector<std::uint32_t>{stay->pid(), grandchildren[0]->pid()}));
  EXPECT_EQ(grandchildren[0]->exitCode(), 3u);
  EXPECT_TRUE(stay->running());
  // stay never exits, so a wait of up to 1000 ms on its handle times out.
  EXPECT_EQ(bed.starter.port().programs.WaitForSingleObject(started.value.process, 1000),
            port::kWaitTimeout);
}

TEST(SimProgramEntry, TheMarkTravelsWithACopyAndAnUnknownEntryIsATestFault) {
  EntryBed bed;
  // true refuses to overwrite. p.exe is new, so the copy succeeds and carries the probe mark with
  // it.
  ASSERT_TRUE(
      bed.starter.port().files.CopyFileW(u"C:\\Probe\\probe.exe", u"C:\\Probe\\p.exe", true).ok());
  port::ProcessStart start;
  start.commandLine = u"C:\\Probe\\p.exe 4";
  const auto started = bed.starter.port().programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok());
  // Exit code 4, from the last digit of the command line, shows that the copy ran the probe entry.
  EXPECT_EQ(bed.machine.FindProcess(started.value.processId)->exitCode(), 4u);

  // The mark is accepted here; the unknown entry name only shows up when the image is started.
  bed.machine.MarkProgramEntry(u"C:\\Probe\\unknown.exe", "misspelt");
  start.commandLine = u"C:\\Probe\\unknown.exe";
  // The start has to throw before it returns any result.
  EXPECT_THROW((void)bed.starter.port().programs.CreateProcessW(start), std::logic_error);
}

}  // namespace
}  // namespace qoz::sim
