// The journaling port over programs, processes, scheduled tasks, security, account rights,
// libraries, fonts, the Restart Manager and the dialogs: each change is recorded with its subject
// and outcome and is made on the machine; in a preview it is recorded, the machine stays as it
// was, and the answers let the caller go on; a change that fails is recorded with its error.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/journal/JournalingPort.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "platform/sim/SimSnapshot.h"

namespace qoz::journal {
namespace {

using sim::SimCall;
using sim::SimMachine;
using sim::SimProcess;

// The journaled process runs under this image. ToolAndOther scripts kTool to end by itself with
// exit code 3, and gives kOther the fixed pid kOtherPid.
constexpr char16_t kSelf[] = u"C:\\App\\qozun.exe";
constexpr char16_t kTool[] = u"C:\\Tools\\tool.exe";
constexpr char16_t kOther[] = u"C:\\Other\\other.exe";
constexpr char16_t kServer[] = u"C:\\App\\server.dll";
constexpr char16_t kFont[] = u"C:\\Windows\\Fonts\\vendor.ttf";
// The journal names this SID by its account: the rights cases expect "BUILTIN\Users", not the SID
// text.
constexpr char16_t kUsers[] = u"S-1-5-32-545";
constexpr char16_t kLogon[] = u"SeServiceLogonRight";
constexpr char16_t kData[] = u"C:\\App\\data.txt";
// When the run has not read what the process is, this pid is all the journal can give, as in
// "terminate process | process 4242 | done".
constexpr std::uint32_t kOtherPid = 4242;

// How a case is run: recording, previewing, or recording with the case's fault armed.
enum class Mode { kRecord, kPreview, kFaulted };

// What the machine holds besides its files, registry and pending operations: the processes,
// the modules and threads they hold, the scheduled tasks and their runs, the loaded fonts, the
// account rights, the shutdowns asked of the Restart Manager and what the user was shown.
std::string Beyond(SimMachine& machine) {
  // ExpectUnchanged compares this text whole, so any process that ends, thread that is created,
  // task run, font load or count, right, shutdown or shown box in a preview makes the two captures
  // differ.
  std::ostringstream out;
  for (const auto& process : machine.Processes()) {
    // The running/ended flag and the thread count let a preview be caught ending a process or
    // starting a thread, such as CallEntry's CreateThread.
    out << "process " << process->pid() << ' ' << ToUtf8(process->imagePath)
        << (process->running() ? " running" : " ended") << " threads " << process->threads.size();
    for (const std::u16string& module : process->modules) out << ' ' << ToUtf8(module);
    out << '\n';
  }
  // Task runs and instances are listed per task, so a previewed Run or Stop that reached the
  // scheduler would show here.
  for (const auto& [key, folder] : machine.taskStore.folders) {
    out << "task folder " << ToUtf8(folder.path) << '\n';
    for (const auto& [name, task] : folder.tasks)
      out << "task " << ToUtf8(task.Path()) << " runs " << task.runs << " instances "
          << task.instances.size() << '\n';
  }
  // Each font's load count is listed, not just its name, so a preview that removed one of two
  // loads would still show.
  for (const auto& [font, loads] : machine.loadedFonts)
    out << "font " << ToUtf8(font) << ' ' << loads << '\n';
  for (const auto& [sid, rights] : machine.accountRights)
    for (const std::u16string& right : rights)
      out << "right " << ToUtf8(sid + u" " + right) << '\n';
  // The Restart Manager's shutdown count, so RmShutdown in a preview must leave it as it was.
  out << "shutdowns " << machine.restartManager.shutdownRequests << '\n';
  // Message boxes and dialogs shown to the user count here, so a preview must answer them without
  // showing them.
  out << "shown " << machine.User().shown.size() << '\n';
  return out.str();
}

// The snapshot covers files, registry and pending operations; `beyond` covers everything else
// Beyond lists. Both are needed to call a machine unchanged.
struct MachineState {
  sim::SimSnapshot snapshot;
  std::string beyond;
};

MachineState Capture(SimMachine& machine) { return {machine.Snapshot(), Beyond(machine)}; }

// Passes only when the snapshot diff is empty and the Beyond text is identical.
void ExpectUnchanged(const MachineState& before, SimMachine& machine) {
  const MachineState after = Capture(machine);
  EXPECT_EQ(sim::DiffText(sim::Diff(before.snapshot, after.snapshot)), "");
  EXPECT_EQ(before.beyond, after.beyond);
}

// A process of ours on a fresh machine, its port wrapped in the journaling port.
struct Journaled {
  // The declaration order matters: members are built in this order, so the machine exists before
  // CreateProcess, and the process exists before the journaling port wraps its port.
  SimMachine machine;
  SimProcess& process;
  JournalingPort journaling;

  Journaled() : process(machine.CreateProcess(kSelf, u"qozun.exe")), journaling(process.port()) {}
  // Calls through this port are journaled. Set-up code uses process.port() directly, so what it
  // does is neither recorded nor previewed.
  Port& port() { return journaling.port(); }

  // The journal's lines without the step ("start program | C:\Tools\tool.exe | done").
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const JournalEntry& entry : journaling.journal().entries()) {
      const std::string line = ToUtf8(FormatJournalEntry(entry));
      // Everything up to and including the first " | " is dropped, so "<step> | start program |
      // C:\Tools\tool.exe | done" becomes "start program | C:\Tools\tool.exe | done".
      lines.push_back(line.substr(line.find(" | ") + 3));
    }
    return lines;
  }
};

struct Line {
  std::string text;
  // CreateProcessW's "program ended" line is such a line. In a preview no program starts, the wait
  // answers exit code 0, and no ended line is written.
  bool recordOnly = false;  // a line only a run that makes the change writes
};

struct Case {
  const char* name;
  std::function<void(SimProcess&)> setUp;         // on the unwrapped process; may be empty
  std::function<void(Port&, Mode)> call;          // the calls, with checks of what they answer
  std::vector<Line> lines;                        // the journal afterwards
  std::function<bool(SimMachine&)> made;          // whether the change is on the machine
  // When this is empty, RunCase skips the faulted run, so the case is only checked recording and
  // previewing.
  std::optional<SimCall> failing = std::nullopt;  // the call a fault fails
  std::uint32_t failWith = 0;
  // A faulted run expects exactly this one line, not the case's `lines`.
  std::string failedLine = {};  // the journal's one line then
};

void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  // Each mode gets a fresh Journaled, so no journal line or machine change carries from one mode
  // into the next.
  for (const Mode mode : {Mode::kRecord, Mode::kPreview, Mode::kFaulted}) {
    if (mode == Mode::kFaulted && !c.failing) continue;
    SCOPED_TRACE(mode == Mode::kRecord ? "record" : mode == Mode::kPreview ? "preview" : "fault");
    Journaled j;
    // Set-up runs before the journal starts and on the unwrapped process, so none of its work is
    // recorded.
    if (c.setUp) c.setUp(j.process);
    // The faulted run journals in record mode; only the armed fault tells it apart from the record
    // run.
    j.journaling.journal().Start(
        mode == Mode::kPreview ? JournalMode::kPreview : JournalMode::kRecord, {});
    // The capture is taken after set-up and Start, so a preview's comparison sees only what c.call
    // did.
    const MachineState before = Capture(j.machine);
    // The fault is armed after the capture and just before the calls, so set-up never meets it.
    if (mode == Mode::kFaulted) j.machine.Faults().Fail(*c.failing, c.failWith);
    c.call(j.port(), mode);

    std::vector<std::string> expected;
    if (mode == Mode::kFaulted) {
      expected.push_back(c.failedLine);
    } else {
      // A preview expects every line except the record-only ones. For CreateProcessW that leaves
      // just "start program | ... | done".
      for (const Line& line : c.lines)
        if (mode == Mode::kRecord || !line.recordOnly) expected.push_back(line.text);
    }
    EXPECT_EQ(j.Lines(), expected);
    // Only a preview must leave the machine exactly as it was; a recorded or faulted run is
    // checked only through `made`.
    if (mode == Mode::kPreview) ExpectUnchanged(before, j.machine);
    if (c.made) {
      // The change must be present after recording, and absent after both a preview and a failed
      // call.
      EXPECT_EQ(c.made(j.machine), mode == Mode::kRecord);
    }
  }
}

// Ended processes don't count, and the image compares without case, so "c:\other\OTHER.EXE" would
// match kOther.
bool Running(SimMachine& machine, const std::u16string& image) {
  for (const auto& process : machine.Processes())
    if (process->running() && EqualsIgnoringCase(process->imagePath, image)) return true;
  return false;
}

// Ended processes count too. kTool ends by itself, so by the time `made` runs only this test can
// show that it was started.
bool Started(SimMachine& machine, const std::u16string& image) {
  for (const auto& process : machine.Processes())
    if (EqualsIgnoringCase(process->imagePath, image)) return true;
  return false;
}

// A program that ends by itself with exit code 3 when it is started, and another process.
void ToolAndOther(SimProcess& self) {
  self.machine().ScriptProgram(kTool, 3, 0);
  self.machine().CreateProcessWithId(kOtherPid, kOther, u"other.exe");
}

// Waits for a started program and reads its exit code, as a launcher does.
void WaitAndRead(Port& port, Handle process, Mode mode) {
  // A faulted start gives no process to wait on.
  if (mode == Mode::kFaulted) return;
  // A preview answers the wait at once with WAIT_OBJECT_0 and an exit code of 0, so a launcher
  // goes on as though the program had finished. Recording reads the tool's real 3.
  EXPECT_EQ(port.programs.WaitForSingleObject(process, 1000), port::kWaitObject0);
  const auto code = port.programs.GetExitCodeProcess(process);
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(code.value, mode == Mode::kPreview ? 0u : 3u);
  // The handle a preview handed out closes successfully like a real one.
  EXPECT_TRUE(port.system.CloseHandle(process).ok());
}

TEST(JournalingCalls, ProgramsStartedAndEnded) {
  const Case cases[] = {
      {"CreateProcessW",
       ToolAndOther,
       [](Port& port, Mode mode) {
         port::ProcessStart start;
         start.commandLine = u"\"C:\\Tools\\tool.exe\" /x";
         const auto started = port.programs.CreateProcessW(start);
         EXPECT_EQ(started.ok(), mode != Mode::kFaulted);
         // The ended line is recorded here, at the wait and exit-code read, and only when the
         // program really ran.
         if (started.ok()) WaitAndRead(port, started.value.process, mode);
       },
       {{"start program | \"C:\\Tools\\tool.exe\" /x | done"},
        {"program ended | \"C:\\Tools\\tool.exe\" /x | exit code 3 | done", true}},
       [](SimMachine& m) { return Started(m, kTool); },
       SimCall::CreateProcessW,
       winerr::kAccessDenied,
       "start program | \"C:\\Tools\\tool.exe\" /x | access denied"},
      {"ShellExecuteExW",
       ToolAndOther,
       [](Port& port, Mode mode) {
         port::ShellExecution execution;
         execution.verb = u"open";
         execution.file = kTool;
         execution.parameters = u"/y";
         const auto started = port.programs.ShellExecuteExW(execution);
         EXPECT_EQ(started.ok(), mode != Mode::kFaulted);
         if (started.ok()) WaitAndRead(port, started.value, mode);
       },
       {{"start program | C:\\Tools\\tool.exe /y | done"},
        {"program ended | C:\\Tools\\tool.exe /y | exit code 3 | done", true}},
       [](SimMachine& m) { return Started(m, kTool); },
       SimCall::ShellExecuteExW,
       winerr::kFileNotFound,
       "start program | C:\\Tools\\tool.exe /y | not found"},
      {"ShellExecuteW",
       ToolAndOther,
       [](Port& port, Mode mode) {
         // ShellExecuteW returns a value above 32 on success. It gives no process handle, so there
         // is no wait and no "program ended" line.
         const std::uintptr_t instance = port.programs.ShellExecuteW(u"", kTool, u"", u"", 1);
         EXPECT_EQ(instance > 32, mode != Mode::kFaulted);
       },
       {{"start program | C:\\Tools\\tool.exe | done"}},
       [](SimMachine& m) { return Started(m, kTool); },
       SimCall::ShellExecuteW,
       winerr::kPathNotFound,
       "start program | C:\\Tools\\tool.exe | not found"},
  };
  // CreateProcessW's line shows the command line as given, quotes included. ShellExecuteExW's line
  // shows the file and the parameters joined by a space.
  for (const Case& c : cases) RunCase(c);
}

// Opens the other process to end it, reading what it is first the way `read` says.
void EndOther(Port& port, Mode mode, int read) {
  // `read` picks what the run knew when it terminated: 0 nothing, so "process 4242"; 1 a process
  // listing, so "other.exe"; 2 the full image name, so "C:\Other\other.exe".
  if (read == 1) {
    ASSERT_TRUE(port.processes.SnapshotProcesses().ok());
  }
  const auto opened = port.processes.OpenProcess(
      port::kProcessTerminate | port::kProcessQueryLimitedInformation, kOtherPid);
  // OpenProcess succeeds in every mode; only TerminateProcess meets the fault.
  ASSERT_TRUE(opened.ok());
  if (read == 2) {
    ASSERT_TRUE(port.processes.QueryFullProcessImageNameW(opened.value).ok());
  }
  EXPECT_EQ(port.processes.TerminateProcess(opened.value, 1).ok(), mode != Mode::kFaulted);
  EXPECT_TRUE(port.system.CloseHandle(opened.value).ok());
}

TEST(JournalingCalls, ProcessesEndedByTheImageTheRunRead) {
  // Only the "not read" case arms a fault; the other two run recording and previewing only.
  const auto ended = [](SimMachine& m) { return !Running(m, kOther); };
  const Case cases[] = {
      {"not read",
       ToolAndOther,
       [](Port& port, Mode mode) { EndOther(port, mode, 0); },
       {{"terminate process | process 4242 | done"}},
       ended,
       SimCall::TerminateProcess,
       winerr::kAccessDenied,
       "terminate process | process 4242 | access denied"},
      {"listed",
       ToolAndOther,
       [](Port& port, Mode mode) { EndOther(port, mode, 1); },
       {{"terminate process | other.exe | done"}},
       ended},
      {"its image read",
       ToolAndOther,
       [](Port& port, Mode mode) { EndOther(port, mode, 2); },
       {{"terminate process | C:\\Other\\other.exe | done"}},
       ended},
  };
  for (const Case& c : cases) RunCase(c);
}

// The other process holds a file that the Restart Manager is asked to free.
void OtherHoldsServer(SimProcess& self) {
  ToolAndOther(self);
  self.machine().PutLibrary(kServer);
  self.machine().FindProcess(kOtherPid)->modules.push_back(kServer);
}

void ShutDownServerUsers(Port& port, Mode mode, bool list) {
  const auto session = port.restartManager.RmStartSession(0);
  ASSERT_TRUE(session.ok());
  ASSERT_TRUE(port.restartManager.RmRegisterResources(session.value.handle, {kServer}).ok());
  if (list) {
    // RmGetList's result of 0 means success. The processes it lists let the shutdown line name
    // "other.exe" instead of "the users of 1 file".
    ASSERT_EQ(port.restartManager.RmGetList(session.value.handle, 10).result, 0u);
  }
  // The kRmForceShutdown flag appears as "forced" in the journal line.
  EXPECT_EQ(port.restartManager.RmShutdown(session.value.handle, port::kRmForceShutdown).ok(),
            mode != Mode::kFaulted);
  // RmEndSession succeeds even after a failed shutdown.
  EXPECT_TRUE(port.restartManager.RmEndSession(session.value.handle).ok());
}

TEST(JournalingCalls, RestartManagerShutdownNamesWhatItListed) {
  const auto ended = [](SimMachine& m) { return !Running(m, kOther); };
  const Case cases[] = {
      {"listed first",
       OtherHoldsServer,
       [](Port& port, Mode mode) { ShutDownServerUsers(port, mode, true); },
       {{"shut down processes | other.exe | forced | done"}},
       ended,
       SimCall::RmShutdown,
       port::rmerr::kFailShutdown,
       "shut down processes | other.exe | forced | failed (error 351)"},
      {"not listed",
       OtherHoldsServer,
       [](Port& port, Mode mode) { ShutDownServerUsers(port, mode, false); },
       {{"shut down processes | the users of 1 file | forced | done"}},
       ended},
  };
  for (const Case& c : cases) RunCase(c);
}

// A task of ours in \Vendor whose action runs a job that keeps running until it is stopped.
void VendorJob(SimProcess& self) {
  // kTool is scripted to keep running until stopped, so the "stop" case has a live instance to
  // end.
  SimMachine& machine = self.machine();
  machine.ScriptProgram(kTool, 0, 1000000);
  sim::SimRegisteredTask task;
  task.folder = u"\\Vendor";
  task.name = u"Job";
  task.account = {machine.defaultUserSid, u"User", false};
  // The task's one action runs kTool. The "stop" case checks Running(kTool) to see whether the
  // stop reached the machine.
  task.definition.actions.push_back({0, {{u"PATH", std::u16string(kTool)}}, {}});
  machine.taskStore.Put(std::move(task));
}

// The scheduler connected and the \Vendor folder, released when the scope ends.
struct Scheduler {
  // `tasks` is declared first so the constructor can use it in its body. `service` and `folder`
  // start at 0 and are filled in there.
  explicit Scheduler(Port& port) : tasks(port.tasks) {
    service = tasks.CreateService().value;
    EXPECT_TRUE(tasks.Connect(service).ok());
    folder = tasks.GetFolder(service, u"\\Vendor").value;
    // A 0 folder would mean GetFolder found no \Vendor; every case's set-up puts the task there.
    EXPECT_NE(folder, 0u);
  }
  ~Scheduler() {
    // The folder is released before the service it came from.
    tasks.Release(folder);
    tasks.Release(service);
  }
  // The result's status is not checked: each case's set-up has put \Vendor\Job in place. The
  // caller must release the returned object.
  port::TaskObject Task() { return tasks.GetTask(folder, u"Job").value; }

  port::TaskScheduler& tasks;
  port::TaskObject service = 0;
  port::TaskObject folder = 0;
};

// Returns null once the task is gone, so only cases where the task stays may call it from `made`.
sim::SimRegisteredTask* VendorTask(SimMachine& m) { return m.taskStore.FindTask(u"\\Vendor\\Job"); }

TEST(JournalingCalls, ScheduledTasksByTheirPaths) {
  const Case cases[] = {
      {"run",
       VendorJob,
       [](Port& port, Mode mode) {
         Scheduler scheduler(port);
         const port::TaskObject task = scheduler.Task();
         // `made` expects exactly one run after recording, and none after a preview or a denied
         // run.
         EXPECT_EQ(port.tasks.Run(task, u"").ok(), mode != Mode::kFaulted);
         port.tasks.Release(task);
       },
       {{"run task | \\Vendor\\Job | done"}},
       [](SimMachine& m) { return VendorTask(m)->runs == 1; },
       SimCall::TaskRun,
       port::taskerr::kAccessDenied,
       "run task | \\Vendor\\Job | access denied"},
      {"stop",
       [](SimProcess& self) {
         VendorJob(self);
         // The instance is started through the store, before the journal starts, so the stop has a
         // running kTool to end. This case has no fault.
         self.machine().taskStore.Start(self.machine(), *VendorTask(self.machine()), 1, u"");
       },
       [](Port& port, Mode) {
         Scheduler scheduler(port);
         const port::TaskObject task = scheduler.Task();
         EXPECT_TRUE(port.tasks.Stop(task).ok());
         port.tasks.Release(task);
       },
       {{"stop task | \\Vendor\\Job | done"}},
       [](SimMachine& m) { return !Running(m, kTool); }},
      {"delete the task, then its folder",
       VendorJob,
       [](Port& port, Mode mode) {
         Scheduler scheduler(port);
         // A failed deletion ends the case here: it has nothing more to read.
         EXPECT_EQ(port.tasks.DeleteTask(scheduler.folder, u"Job").ok(), mode != Mode::kFaulted);
         if (mode == Mode::kFaulted) return;
         // What the run reads afterwards agrees with the deletion, previewed or made.
         EXPECT_FALSE(port.tasks.GetTask(scheduler.folder, u"Job").ok());
         // kTaskEnumHidden includes hidden tasks, so an empty list means the task is gone, not
         // merely hidden.
         EXPECT_TRUE(port.tasks.GetTasks(scheduler.folder, port::kTaskEnumHidden).value.empty());
         // This second deletion writes the journal's "not found" line, and its error is the same
         // in both modes.
         EXPECT_EQ(port.tasks.DeleteTask(scheduler.folder, u"Job").error,
                   port::taskerr::kFileNotFound);
         const auto root = port.tasks.GetFolder(scheduler.service, u"\\");
         ASSERT_TRUE(root.ok());
         EXPECT_TRUE(port.tasks.DeleteFolder(root.value, u"Vendor").ok());
         EXPECT_TRUE(port.tasks.GetFolders(root.value).value.empty());
         EXPECT_FALSE(port.tasks.GetFolder(scheduler.service, u"\\Vendor").ok());
         port.tasks.Release(root.value);
       },
       {{"delete task | \\Vendor\\Job | done"},
        {"delete task | \\Vendor\\Job | not found"},
        {"delete task | \\Vendor\\ | done"}},
       [](SimMachine& m) { return m.taskStore.FindFolder(u"\\Vendor") == nullptr; },
       SimCall::TaskDeleteTask,
       port::taskerr::kAccessDenied,
       "delete task | \\Vendor\\Job | access denied"},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(JournalingCalls, SecurityAndAccountRights) {
  const auto rightsOfUsers = [](SimMachine& m) {
    const auto found = m.accountRights.find(kUsers);
    // An account with no entry yields an empty set, so `made` can test the right without checking
    // first.
    return found == m.accountRights.end() ? std::set<std::u16string>{} : found->second;
  };
  const Case cases[] = {
      {"an access list written",
       [](SimProcess& self) { self.machine().Files().PutText(kData, "data"); },
       [](Port& port, Mode mode) {
         port::SecurityDescriptor descriptor;
         // One allow entry for kUsers. With the protected flag below, the journal records the call
         // as "access list".
         descriptor.dacl =
             std::vector<port::Ace>{{port::kAccessAllowedAceType, 0, 0x1F01FF, kUsers}};
         EXPECT_EQ(port.security
                       .SetNamedSecurityInfoW(
                           kData, port::kSeFileObject,
                           port::kDaclSecurityInformation | port::kProtectedDaclSecurityInformation,
                           descriptor)
                       .ok(),
                   mode != Mode::kFaulted);
       },
       {{"change security | C:\\App\\data.txt | access list | done"}},
       [](SimMachine& m) { return !m.Snapshot().files.at(u"C:\\APP\\DATA.TXT").security.empty(); },
       SimCall::SetNamedSecurityInfoW,
       winerr::kAccessDenied,
       "change security | C:\\App\\data.txt | access list | access denied"},
      {"a right given",
       nullptr,
       [](Port& port, Mode mode) {
         EXPECT_EQ(port.policy.LsaAddAccountRights(u"PC", kUsers, kLogon).ok(),
                   mode != Mode::kFaulted);
         if (mode == Mode::kFaulted) return;
         // In a preview the enumeration already returns the added right, so the run sees the right
         // it asked for.
         const auto rights = port.policy.LsaEnumerateAccountRights(u"PC", kUsers);
         ASSERT_TRUE(rights.ok());
         EXPECT_EQ(rights.value, std::vector<std::u16string>{kLogon});
       },
       {{"change rights | BUILTIN\\Users | SeServiceLogonRight added | done"}},
       [&](SimMachine& m) { return rightsOfUsers(m).count(kLogon) != 0; },
       SimCall::LsaAddAccountRights,
       winerr::kAccessDenied,
       "change rights | BUILTIN\\Users | SeServiceLogonRight added | access denied"},
      {"a right taken",
       [](SimProcess& self) { self.machine().accountRights[kUsers] = {kLogon}; },
       [](Port& port, Mode) {
         EXPECT_TRUE(port.policy.LsaRemoveAccountRights(u"PC", kUsers, kLogon).ok());
         // With its one right gone, the account has none, and the enumeration reports
         // kFileNotFound rather than an empty list.
         EXPECT_EQ(port.policy.LsaEnumerateAccountRights(u"PC", kUsers).error,
                   winerr::kFileNotFound);
         // An account left without rights has none to take.
         EXPECT_EQ(port.policy.LsaRemoveAccountRights(u"PC", kUsers, kLogon).error,
                   winerr::kFileNotFound);
       },
       {{"change rights | BUILTIN\\Users | SeServiceLogonRight removed | done"},
        {"change rights | BUILTIN\\Users | SeServiceLogonRight removed | not found"}},
       [&](SimMachine& m) { return rightsOfUsers(m).empty(); }},
  };
  for (const Case& c : cases) RunCase(c);
}

// The server's entries leave a mark on the machine: a file for registering, its removal for
// unregistering.
void ServerWithEntries(SimProcess& self) {
  SimMachine& machine = self.machine();
  machine.PutLibrary(kServer);
  // unregistered.txt exists from the start, so its absence afterwards shows that
  // DllUnregisterServer ran.
  machine.Files().PutText(u"C:\\App\\unregistered.txt", "");
  sim::SimExport registers;
  registers.run = [](SimProcess& p) {
    // registered.txt appears only if DllRegisterServer ran, so `made` can tell a real registration
    // from a preview.
    p.machine().Files().PutText(u"C:\\App\\registered.txt", "");
  };
  machine.AddExport(kServer, "DllRegisterServer", registers);
  sim::SimExport unregisters;
  unregisters.run = [](SimProcess& p) {
    (void)p.port().files.DeleteFileW(u"C:\\App\\unregistered.txt");
  };
  machine.AddExport(kServer, "DllUnregisterServer", unregisters);
}

// Calls an entry of a library on a thread of its own, as servers are registered.
void CallEntry(Port& port, Mode mode, const std::u16string& path, const char* entryName) {
  const auto library = port.libraries.LoadLibraryW(path);
  // Loading the library and finding its entry succeed in every mode. The journal line and the
  // fault belong to the thread that calls the entry.
  ASSERT_TRUE(library.ok());
  const auto entry = port.libraries.GetProcAddress(library.value, entryName);
  ASSERT_TRUE(entry.ok());
  const auto thread = port.libraries.CreateThread(entry.value);
  // The entry's name chooses "register server" or "unregister server" in the line. A failed thread
  // is recorded as "failed (error 8)".
  EXPECT_EQ(thread.ok(), mode != Mode::kFaulted);
  if (thread.ok()) {
    // In a preview the thread's wait is still answered with WAIT_OBJECT_0, even though the entry
    // never ran.
    EXPECT_EQ(port.libraries.WaitForSingleObject(thread.value, 1000), port::kWaitObject0);
    EXPECT_TRUE(port.system.CloseHandle(thread.value).ok());
  }
  EXPECT_TRUE(port.libraries.FreeLibrary(library.value).ok());
}

TEST(JournalingCalls, ServersRegisteredThroughTheirEntries) {
  const Case cases[] = {
      {"register",
       ServerWithEntries,
       [](Port& port, Mode mode) { CallEntry(port, mode, kServer, "DllRegisterServer"); },
       {{"register server | C:\\App\\server.dll | done"}},
       [](SimMachine& m) { return m.Files().Find(u"C:\\App\\registered.txt") != nullptr; },
       SimCall::CreateThread,
       winerr::kNotEnoughMemory,
       "register server | C:\\App\\server.dll | failed (error 8)"},
      {"unregister",
       ServerWithEntries,
       [](Port& port, Mode mode) { CallEntry(port, mode, kServer, "DllUnregisterServer"); },
       {{"unregister server | C:\\App\\server.dll | done"}},
       [](SimMachine& m) { return m.Files().Find(u"C:\\App\\unregistered.txt") == nullptr; }},
      {"a missing library is not loaded, previewed or not",
       ServerWithEntries,
       [](Port& port, Mode) {
         // A preview does not pretend to load a library that is absent: both modes fail with
         // kModNotFound and write no line.
         EXPECT_EQ(port.libraries.LoadLibraryW(u"C:\\App\\missing.dll").error,
                   winerr::kModNotFound);
       },
       {},
       nullptr},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(JournalingCalls, FontsRemovedAndRestored) {
  // The set-up below loads only kFont, so "any font loaded" tells whether kFont still is.
  const auto loaded = [](SimMachine& m) { return !m.loadedFonts.empty(); };
  const Case cases[] = {
      {"removed",
       [](SimProcess& self) {
         self.machine().PutFont(kFont, u"Vendor Sans");
         // The font is loaded through the unwrapped port, so its load count is 1 before the
         // journal starts.
         ASSERT_EQ(self.port().fonts.AddFontResourceW(kFont), 1);
       },
       [](Port& port, Mode mode) {
         // A failed removal returns false. Its line reads "not found" whatever error the fault
         // sets.
         EXPECT_EQ(port.fonts.RemoveFontResourceW(kFont), mode != Mode::kFaulted);
       },
       {{"remove font | C:\\Windows\\Fonts\\vendor.ttf | done"}},
       [&](SimMachine& m) { return !loaded(m); },
       SimCall::RemoveFontResourceW,
       winerr::kAccessDenied,
       "remove font | C:\\Windows\\Fonts\\vendor.ttf | not found"},
      {"not loaded",
       [](SimProcess& self) { self.machine().PutFont(kFont, u"Vendor Sans"); },
       [](Port& port, Mode) { EXPECT_FALSE(port.fonts.RemoveFontResourceW(kFont)); },
       {{"remove font | C:\\Windows\\Fonts\\vendor.ttf | not found"}},
       nullptr},
      {"restored",
       [](SimProcess& self) { self.machine().PutFont(kFont, u"Vendor Sans"); },
       [](Port& port, Mode mode) {
         // AddFontResourceW answers the number of fonts added, 1 here and 0 when it fails; the
         // line records it as "1 font".
         EXPECT_EQ(port.fonts.AddFontResourceW(kFont), mode == Mode::kFaulted ? 0 : 1);
       },
       {{"add font | C:\\Windows\\Fonts\\vendor.ttf | 1 font | done"}},
       loaded,
       SimCall::AddFontResourceW,
       winerr::kAccessDenied,
       "add font | C:\\Windows\\Fonts\\vendor.ttf | not found"},
  };
  for (const Case& c : cases) RunCase(c);
}

// In a preview no message box waits: it is recorded and answered with its default button.
// Recording, the box is shown and answered by the user, and nothing is recorded.
TEST(JournalingCalls, MessageBoxesAnsweredByTheirDefaultButtonInAPreview) {
  struct BoxCase {
    std::uint32_t type;
    int preview;  // the answer in a preview
  };
  const BoxCase cases[] = {
      {port::kMbOk | port::kMbIconInformation, port::kIdOk},
      {port::kMbYesNo | port::kMbIconQuestion, port::kIdYes},
      {port::kMbYesNo | 0x100, port::kIdNo},            // MB_DEFBUTTON2
      {port::kMbYesNoCancel | 0x200, port::kIdCancel},  // MB_DEFBUTTON3
      {port::kMbOkCancel | 0x200, port::kIdOk},         // no third button: the first
      {0x2, 3},                                         // MB_ABORTRETRYIGNORE: Abort
      {0x5 | 0x100, port::kIdCancel},                   // MB_RETRYCANCEL, the second
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.type);
    for (const bool preview : {false, true}) {
      Journaled j;
      j.journaling.journal().Start(preview ? JournalMode::kPreview : JournalMode::kRecord, {});
      // The user is set to answer No. A recorded run must return kIdNo; a preview never asks the
      // user, so the preset has no effect there.
      j.machine.User().AnswerMessageBox(port::kIdNo);
      // The "\r\n" in the text shows as a space in the journal line: "Remove the program?".
      const int answer = j.port().ui.MessageBoxW(0, u"Remove the\r\nprogram?", u"Setup", c.type);
      if (preview) {
        EXPECT_EQ(answer, c.preview);
        EXPECT_TRUE(j.machine.User().shown.empty());
        EXPECT_EQ(j.Lines(),
                  std::vector<std::string>{"show dialog | Setup | Remove the program? | done"});
      } else {
        EXPECT_EQ(answer, port::kIdNo);
        EXPECT_EQ(j.machine.User().MessageBoxes().size(), 1u);
        // A box shown to the user changes nothing on the machine, so a recorded run writes no line
        // for it.
        EXPECT_TRUE(j.Lines().empty());
      }
    }
  }
}

// A preview's dialog gets the default button's click, else the close box, else a close from
// outside; the calls on it while its handler runs succeed without a window.
TEST(JournalingCalls, DialogsAnsweredWithoutWaitingInAPreview) {
  using Kind = port::DialogEvent::Kind;
  struct DialogCase {
    const char* name;
    bool hasDefault;
    bool endsOnButton;  // the form ends on the default button
    bool endsOnClose;   // and on the close box
    std::vector<Kind> events;
  };
  // The cases show the order in which a preview tries to end the dialog: the default button's
  // click, then the close box, then a close from outside. The last ends the dialog even though the
  // handler returns false.
  const DialogCase cases[] = {
      {"default button", true, true, true, {Kind::kButtonClicked}},
      {"no default button", false, true, true, {Kind::kCloseBox}},
      {"the button keeps it up", true, false, true, {Kind::kButtonClicked, Kind::kCloseBox}},
      {"nothing ends it",
       true,
       false,
       false,
       {Kind::kButtonClicked, Kind::kCloseBox, Kind::kClosedOtherwise}},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    Journaled j;
    j.journaling.journal().Start(JournalMode::kPreview, {});
    port::DialogSpec dialog;
    dialog.caption = u"Remove";
    dialog.controls.resize(3);
    dialog.controls[0].name = u"lblText";
    dialog.controls[0].text = u"Remove the program";
    dialog.controls[1].name = u"lblHidden";
    dialog.controls[1].text = u"Never shown";
    // The journal line's text comes from the visible label only: the hidden label's text and the
    // button's "OK" appear nowhere in "Remove | Remove the program".
    dialog.controls[1].visible = false;
    dialog.controls[2].name = u"cmdOk";
    dialog.controls[2].kind = port::ControlKind::kButton;
    dialog.controls[2].text = u"OK";
    // Only with a default button does a preview click it first. Without one it goes straight to
    // the close box.
    dialog.controls[2].isDefault = c.hasDefault;
    std::vector<Kind> events;
    port::Dialogs& dialogs = j.port().dialogs;
    const Status shown = dialogs.RunModalDialog(dialog, [&](const port::DialogEvent& event) {
      events.push_back(event.kind);
      if (event.kind == Kind::kButtonClicked) {
        // The clicked control is reported by its index in `controls`, and index 2 is the button.
        EXPECT_EQ(event.control, 2);
      }
      EXPECT_TRUE(dialogs.SetControlText(0, u"Removing").ok());
      // There are only three controls, indices 0 to 2, so index 3 fails with kControlIdNotFound
      // even though no window exists.
      EXPECT_EQ(dialogs.ShowControl(3, true).error, winerr::kControlIdNotFound);
      EXPECT_TRUE(dialogs.ShowWaitCursor(true).ok());
      return event.kind == Kind::kButtonClicked ? c.endsOnButton : c.endsOnClose;
    });
    // The dialog reports success in every case, including the one whose handler never agreed to
    // end it.
    EXPECT_TRUE(shown.ok());
    EXPECT_EQ(events, c.events);
    EXPECT_TRUE(j.machine.User().Dialogs().empty());
    EXPECT_EQ(j.Lines(),
              std::vector<std::string>{"show dialog | Remove | Remove the program | done"});
    // With the dialog over, the calls on a running dialog find none again.
    EXPECT_EQ(dialogs.SetControlText(0, u"x").error, winerr::kInvalidWindowHandle);
  }
}

// While the journal is off, nothing is kept and every call reaches the machine.
TEST(JournalingCalls, OffPassesEverythingThrough) {
  // The journal is never started, so the port passes every call straight to the machine.
  Journaled j;
  ToolAndOther(j.process);
  const int answer = j.port().ui.MessageBoxW(0, u"Text", u"Caption", port::kMbOk);
  // The box reaches the simulated user, and the user's answer, not a preview default, comes back.
  EXPECT_EQ(answer, port::kIdOk);
  port::ProcessStart start;
  start.commandLine = kTool;
  const auto started = j.port().programs.CreateProcessW(start);
  ASSERT_TRUE(started.ok());
  // The real exit code 3 comes back, unlike a preview's 0.
  EXPECT_EQ(j.port().programs.GetExitCodeProcess(started.value.process).value, 3u);
  EXPECT_EQ(j.machine.User().MessageBoxes().size(), 1u);
  EXPECT_TRUE(Started(j.machine, kTool));
  // Nothing was recorded, even though a box was shown and a program started.
  EXPECT_TRUE(j.Lines().empty());
}

}  // namespace
}  // namespace qoz::journal
