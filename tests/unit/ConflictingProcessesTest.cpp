// Closing the programs that use the installed files, on the simulated machine: what each close
// mode hands to the Restart Manager and what it ends, programs that refuse or hang, the reasons
// that stop a shutdown, the batches of the registration and the entries that are passed over,
// a list that grows, a process ID taken over by another program, the uninstaller and its
// copying run left alone, the process log line by line, and a whole uninstall that closes the
// installed program while the confirmation dialog is sent a close request.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "core/WindowsVersion.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "processes/ConflictingProcesses.h"
#include "tests/support/Bed.h"

namespace qoz::testing {
namespace {

using sim::SimCloseAnswer;
using sim::SimMachine;
using sim::SimProcess;
using sim::WindowsRelease;

constexpr char16_t kApp[] = u"C:\\Program Files\\Sample\\sample.exe";
constexpr char16_t kData[] = u"C:\\Program Files\\Sample\\sample.dat";
constexpr char16_t kViewer[] = u"C:\\Tools\\viewer.exe";
constexpr char16_t kCopy[] = u"C:\\Users\\User\\AppData\\Local\\Temp\\qozun.exe";
constexpr char16_t kLog[] = u"C:\\Users\\User\\AppData\\Local\\Temp\\qozuninproclog.dat";
constexpr std::uint32_t kForced = SimMachine::kEndedByShutdown;

// The working copy of the uninstaller on a machine, with the installed program and a data file
// the definition lists.
struct CloseBed : ProcessBed {
  explicit CloseBed(WindowsRelease release = WindowsRelease::k10)
      : ProcessBed(release, true, kCopy) {
    IdentifyWindows(process.port().system, run.windows);
    FindSystemFolders(run);
    machine.Files().PutExecutable(kApp, 1, 0);
    machine.Files().PutText(kData, "data");
    machine.Files().PutExecutable(kViewer, 1, 0);
    run.definition.FileEntries = {kApp, kData};
  }

  SimProcess& Start(const std::u16string& image) { return machine.CreateProcess(image, image); }

  // A program with a window of its own, which the Restart Manager asks to close.
  SimProcess& StartWindowed(const std::u16string& image,
                            SimCloseAnswer answer = SimCloseAnswer::kCloses) {
    SimProcess& started = Start(image);
    started.closeAnswer = answer;
    sim::SimWindow window;
    window.pid = started.pid();
    window.caption = u"Window of " + image;
    window.visible = true;
    sim::SimDesktop& desktop = machine.Desktop();
    desktop.windows[desktop.nextWindow] = window;
    desktop.nextWindow += 2;
    return started;
  }

  // `holder` opens `path` and keeps it open.
  static void Hold(SimProcess& holder, const std::u16string& path) {
    const Result<Handle> opened = holder.port().files.CreateFileW(
        path, port::kGenericRead, port::kFileShareRead | port::kFileShareWrite, port::kOpenExisting,
        0);
    ASSERT_TRUE(opened.ok()) << opened.error;
  }

  // Runs the step; the virtual milliseconds it took.
  std::uint64_t Close() {
    const std::uint64_t start = machine.TickCount();
    CloseConflictingProcesses(run);
    return machine.TickCount() - start;
  }

  // The log's lines; fails the test when the file is not UTF-16 with its mark and CR LF ends.
  std::vector<std::u16string> LogLines() {
    const std::string bytes = machine.Files().Text(kLog);
    EXPECT_GE(bytes.size(), 2u);
    if (bytes.size() < 2) return {};
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::u16string text = FromUtf16LeBytes({bytes.begin() + 2, bytes.end()});
    std::vector<std::u16string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
      const std::size_t end = text.find(u"\r\n", from);
      EXPECT_NE(end, std::u16string::npos) << "a line without CR LF";
      if (end == std::u16string::npos) break;
      lines.push_back(text.substr(from, end - from));
      from = end + 2;
    }
    return lines;
  }

  std::u16string ListedLine(const SimProcess& listed) {
    return listed.imagePath + u"    ProcID:" + FromUtf8(std::to_string(listed.pid()));
  }
};

std::string Ending(const SimProcess& process) {
  if (process.running()) return "running";
  if (process.exitCode() == kForced) return "ended by force";
  return "ended with " + std::to_string(*process.exitCode());
}

// A program that runs from the installed program file (no window, so the Restart Manager never
// asks it) and a viewer that holds the installed data file open (it closes when asked). Modes 1
// and 2 shut down through the Restart Manager from Vista on: mode 1 with every file, so the
// windowless program is ended by the forced shutdown, mode 2 without the program file, so it is
// ended by the termination. Without the Restart Manager only the program is ended. After
// ending processes the step waits 6 seconds when the Restart Manager shut down in mode 1,
// otherwise 3.
TEST(CloseConflictingProcesses, EachModeClosesWhatItShould) {
  struct Case {
    const char* name;
    WindowsRelease release;
    std::int16_t mode;
    std::vector<std::size_t> registrations;
    const char* program;
    const char* viewer;
    std::uint64_t waitMs;
  };
  const Case cases[] = {
      {"mode 0", WindowsRelease::k10, 0, {}, "running", "running", 0},
      {"mode 1", WindowsRelease::k10, 1, {2}, "ended by force", "ended with 0", 6000},
      {"mode 2", WindowsRelease::k10, 2, {1}, "ended with 0", "ended with 0", 3000},
      {"mode 3", WindowsRelease::k10, 3, {}, "ended with 0", "running", 3000},
      {"mode -1", WindowsRelease::k10, -1, {}, "ended with 0", "running", 3000},
      {"XP, mode 1", WindowsRelease::kXp, 1, {}, "ended with 0", "running", 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseBed bed(c.release);
    bed.run.definition.ProcessCloseMode = c.mode;
    SimProcess& program = bed.Start(kApp);
    SimProcess& viewer = bed.StartWindowed(kViewer);
    CloseBed::Hold(viewer, kData);

    const std::uint64_t took = bed.Close();
    EXPECT_EQ(bed.machine.restartManager.registrations, c.registrations);
    EXPECT_EQ(Ending(program), c.program);
    EXPECT_EQ(Ending(viewer), c.viewer);
    EXPECT_GE(took, c.waitMs);
    EXPECT_LT(took, c.waitMs + 500);
    EXPECT_TRUE(bed.machine.restartManager.sessions.empty()) << "the session is always ended";
    EXPECT_TRUE(bed.process.running());
    EXPECT_FALSE(bed.run.processes.ClosingProcessesBusy);
  }
}

// A program that refuses to close, or does not answer, is ended only where the mode lets the
// Restart Manager force it, or when it runs from an installed program file; a hung one costs
// the hung-application timeout first.
TEST(CloseConflictingProcesses, AProgramThatWillNotCloseIsEndedOnlyWhereTheModeSaysSo) {
  struct Case {
    const char* name;
    WindowsRelease release;
    std::int16_t mode;
    SimCloseAnswer answer;
    const char16_t* image;  // what it runs from; it holds the data file open as well
    const char* ending;
    std::uint64_t minimumMs;
  };
  const Case cases[] = {
      {"refuses, mode 1", WindowsRelease::k10, 1, SimCloseAnswer::kRefuses, kViewer,
       "ended by force", 0},
      {"hangs, mode 1", WindowsRelease::k10, 1, SimCloseAnswer::kHangs, kViewer, "ended by force",
       5000},
      {"refuses, mode 2", WindowsRelease::k10, 2, SimCloseAnswer::kRefuses, kViewer,
       "ended by force", 0},
      {"refuses, mode 3", WindowsRelease::k10, 3, SimCloseAnswer::kRefuses, kViewer, "running", 0},
      {"refuses, XP", WindowsRelease::kXp, 1, SimCloseAnswer::kRefuses, kViewer, "running", 0},
      {"refuses, mode 0, the program", WindowsRelease::k10, 0, SimCloseAnswer::kRefuses, kApp,
       "running", 0},
      {"refuses, mode 3, the program", WindowsRelease::k10, 3, SimCloseAnswer::kRefuses, kApp,
       "ended with 0", 3000},
      {"hangs, mode 1, the program", WindowsRelease::k10, 1, SimCloseAnswer::kHangs, kApp,
       "ended by force", 5000 + 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseBed bed(c.release);
    bed.run.definition.ProcessCloseMode = c.mode;
    SimProcess& stubborn = bed.StartWindowed(c.image, c.answer);
    CloseBed::Hold(stubborn, kData);
    const std::uint64_t took = bed.Close();
    EXPECT_EQ(Ending(stubborn), c.ending);
    EXPECT_GE(took, c.minimumMs);
  }
}

// A shutdown is asked for only when every program that uses the files can go without a
// restart; the uninstaller itself and the copying run that waits for it count among those that
// cannot. The check's answer goes into the log; without a shutdown there is no shutdown line,
// and the program that runs from the installed file is still ended. A service is stopped.
TEST(CloseConflictingProcesses, WhatTheRestartManagerMustNotShutDown) {
  struct Case {
    const char* name;
    void (*setUp)(CloseBed&, SimProcess& holder);
    int check;
    const char* holder;
  };
  const Case cases[] = {
      {"a windowed program", [](CloseBed&, SimProcess&) {}, 1, "ended with 0"},
      {"a service", [](CloseBed&, SimProcess& holder) { holder.serviceName = u"SampleSvc"; }, 1,
       "ended with 0"},
      {"a critical process", [](CloseBed&, SimProcess& holder) { holder.critical = true; }, 2,
       "running"},
      {"a program of another session", [](CloseBed&, SimProcess& holder) { holder.sessionId = 2; },
       2, "running"},
      {"another account's program, not elevated",
       [](CloseBed& bed, SimProcess& holder) {
         holder.userSid = bed.machine.AddUser(u"Other");
         bed.process.elevated = false;
       },
       2, "running"},
      {"the uninstaller holds the file too",
       [](CloseBed& bed, SimProcess&) { CloseBed::Hold(bed.process, kData); }, 2, "running"},
      {"the copying run holds the file too",
       [](CloseBed& bed, SimProcess&) {
         SimProcess& copying = bed.Start(u"C:\\Program Files\\Sample\\qozun.exe");
         CloseBed::Hold(copying, kData);
         bed.run.processes.SparedProcessId = copying.pid();
       },
       2, "running"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseBed bed;
    bed.run.CommandArguments = u"qozun.dat /LOG";
    SimProcess& program = bed.Start(kApp);
    SimProcess& holder = bed.StartWindowed(kViewer);
    CloseBed::Hold(holder, kData);
    c.setUp(bed, holder);

    (void)bed.Close();
    EXPECT_EQ(Ending(holder), c.holder);
    EXPECT_FALSE(program.running());
    EXPECT_TRUE(bed.process.running());
    EXPECT_EQ(bed.machine.restartManager.shutdownRequests, c.check == 1 ? 1 : 0);
    const std::vector<std::u16string> lines = bed.LogLines();
    ASSERT_GE(lines.size(), 2u);
    const std::u16string checked =
        u"RestartManagerCheckConflicting return val: " + FromUtf8(std::to_string(c.check));
    if (c.check == 1) {
      EXPECT_EQ(lines[lines.size() - 2], checked);
      EXPECT_EQ(lines.back(), u"RestartManagerShutdownConflicting return val: 1");
    } else {
      EXPECT_EQ(lines.back(), checked);
    }
    for (const auto& process : bed.machine.Processes()) {
      if (EqualsIgnoringCase(process->imagePath, u"C:\\Program Files\\Sample\\qozun.exe")) {
        EXPECT_TRUE(process->running()) << "the copying run is never closed";
      }
    }
  }
}

// The copying run runs the installed uninstaller, which the definition lists: it is neither
// handed to the Restart Manager (whose forced shutdown would end it) nor ended, while the
// installed program is closed.
TEST(CloseConflictingProcesses, TheCopyingRunStays) {
  constexpr char16_t kInstalledUninstaller[] = u"C:\\Program Files\\Sample\\qozun.exe";
  for (const std::int16_t mode : {1, 3}) {
    SCOPED_TRACE(mode);
    CloseBed bed;
    bed.run.definition.ProcessCloseMode = mode;
    bed.run.definition.FileEntries.push_back(kInstalledUninstaller);
    SimProcess& copying = bed.Start(kInstalledUninstaller);
    bed.run.processes.SparedProcessId = copying.pid();
    SimProcess& program = bed.StartWindowed(kApp);

    (void)bed.Close();
    EXPECT_TRUE(copying.running());
    EXPECT_FALSE(program.running());
    EXPECT_TRUE(bed.process.running());
    if (mode == 1) {
      EXPECT_EQ(bed.machine.restartManager.registrations, std::vector<std::size_t>{2});
    }
  }
}

// The installed files go to the Restart Manager 1,000 at a time, in mode 2 without the programs.
// The entries after the marker of the installer's folders, and those with a tag left after the
// System folder is folded, are neither registered nor matched; a bitness tag goes, and a
// 32-bit installation's System-folder files are those of SysWOW64.
TEST(CloseConflictingProcesses, WhichEntriesAreRegisteredAndMatched) {
  constexpr char16_t kFolder[] = u"C:\\Program Files\\Sample\\";
  struct Case {
    const char* name;
    std::int16_t mode;
    std::int16_t bitness64Mode;
    std::vector<std::size_t> registrations;
  };
  const Case cases[] = {
      {"mode 1", 1, 0, {1000, 1000, 503}},
      {"mode 2", 2, 0, {1000, 1000, 250}},
      {"mode 1, a 64-bit installation", 1, 1, {1000, 1000, 503}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseBed bed;
    UninstallDefinition& definition = bed.run.definition;
    definition.ProcessCloseMode = c.mode;
    definition.Bitness64Mode = c.bitness64Mode;
    definition.FileEntries.clear();
    for (int i = 0; i < 2500; ++i)
      definition.FileEntries.push_back(kFolder + FromUtf8(std::to_string(i)) +
                                       (i % 10 < 9 ? u".txt" : u".exe"));
    // 250 of them are programs; three more entries name programs that run, and two are passed
    // over.
    const std::u16string plain32 = u"C:\\Windows\\System32\\plain32.exe";
    const std::u16string tagged32 = u"C:\\Windows\\System32\\tagged32.exe";
    const std::u16string tagged64 = u"C:\\Windows\\System32\\tagged64.exe";
    definition.FileEntries.insert(
        definition.FileEntries.end(),
        {plain32, u"c:\\windows\\system32<32BIT>\\tagged32.exe",
         u"C:\\Windows\\System32\\tagged64.exe<64BIT>", u"C:\\Tools\\tree\\tool.exe<RECURSIVE>",
         u" --SETUPCREATEDFOLDERSFLAG-- ", kApp});
    SimProcess& wow32 = bed.Start(u"C:\\Windows\\SysWOW64\\plain32.exe");
    SimProcess& native32 = bed.Start(plain32);
    SimProcess& taggedWow = bed.Start(u"C:\\Windows\\SysWOW64\\tagged32.exe");
    SimProcess& native64 = bed.Start(tagged64);
    SimProcess& recursive = bed.Start(u"C:\\Tools\\tree\\tool.exe");
    SimProcess& afterMarker = bed.Start(kApp);

    (void)bed.Close();
    EXPECT_EQ(bed.machine.restartManager.registrations, c.registrations);
    const bool folds = c.bitness64Mode == 0;
    EXPECT_EQ(wow32.running(), !folds);
    EXPECT_EQ(native32.running(), folds);
    EXPECT_FALSE(taggedWow.running());
    EXPECT_FALSE(native64.running());
    EXPECT_TRUE(recursive.running());
    EXPECT_TRUE(afterMarker.running());
  }
}

// A registration that fails gives the Restart Manager up (the session ends, no list is asked
// for), and so does a session that cannot start; the files after the failed batch are still
// matched, so the program that runs from one of them is ended, while a program that only holds
// a file stays.
TEST(CloseConflictingProcesses, WithoutAUsableRestartManagerTheProgramsAreStillEnded) {
  struct Case {
    const char* name;
    void (*breakIt)(SimMachine&);
  };
  const Case cases[] = {
      {"the first batch is refused",
       [](SimMachine& machine) {
         machine.Faults().Fail(sim::SimCall::RmRegisterResources, winerr::kAccessDenied);
       }},
      {"no session",
       [](SimMachine& machine) {
         machine.Faults().Fail(sim::SimCall::RmStartSession, winerr::kAccessDenied);
       }},
      {"every session taken", [](SimMachine& machine) { machine.restartManager.maxSessions = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseBed bed;
    bed.run.CommandArguments = u"qozun.dat /log";
    std::vector<std::u16string>& entries = bed.run.definition.FileEntries;
    entries.clear();
    for (int i = 0; i < 2500; ++i)
      entries.push_back(u"C:\\Program Files\\Sample\\" + FromUtf8(std::to_string(i)) + u".txt");
    entries[10] = kData;
    entries[2400] = kApp;
    SimProcess& program = bed.StartWindowed(kApp);
    SimProcess& viewer = bed.StartWindowed(kViewer);
    CloseBed::Hold(viewer, kData);
    c.breakIt(bed.machine);

    (void)bed.Close();
    EXPECT_TRUE(bed.machine.restartManager.registrations.empty());
    EXPECT_TRUE(bed.machine.restartManager.sessions.empty());
    EXPECT_EQ(Ending(program), "ended with 0");
    EXPECT_EQ(Ending(viewer), "running");
    for (const std::u16string& line : bed.LogLines())
      EXPECT_FALSE(Contains(line, u"RestartManager")) << ToUtf8(line);
  }
}

// A program that starts between the count and the fetch of the list makes the fetch too small:
// the list is fetched again with the new count, and both programs are closed.
TEST(CloseConflictingProcesses, AListThatGrowsIsFetchedAgain) {
  CloseBed bed;
  bed.run.CommandArguments = u"qozun.dat /LOG";
  bed.run.definition.FileEntries = {kData};
  SimProcess& first = bed.StartWindowed(kViewer);
  CloseBed::Hold(first, kData);
  SimProcess* second = nullptr;
  int lists = 0;
  bed.machine.restartManager.onGetList = [&](SimProcess&) {
    if (++lists != 2) return;
    second = &bed.StartWindowed(u"C:\\Tools\\second.exe");
    CloseBed::Hold(*second, kData);
  };

  (void)bed.Close();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(lists, 3);
  EXPECT_EQ(Ending(first), "ended with 0");
  EXPECT_EQ(Ending(*second), "ended with 0");
  const std::vector<std::u16string> lines = bed.LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], u"RestartManagerCheckConflicting return val: 1");
}

// A marked program that ends while the step waits for the program the definition started
// without waiting, its process ID then taken by another program: the newcomer is left alone.
TEST(CloseConflictingProcesses, AProcessIdTakenOverIsLeftAlone) {
  CloseBed bed;
  bed.run.definition.ProcessCloseMode = 3;
  bed.run.launcher.ProgramStartedNoWait = true;
  SimProcess& program = bed.Start(kApp);
  const std::uint32_t id = program.pid();
  SimProcess* newcomer = nullptr;
  bed.machine.onPumpMessages = [&](SimProcess&) {
    if (newcomer != nullptr) return;
    program.Terminate(0);
    newcomer = &bed.machine.CreateProcessWithId(id, kViewer, kViewer);
  };

  const std::uint64_t took = bed.Close();
  ASSERT_NE(newcomer, nullptr);
  EXPECT_TRUE(newcomer->running());
  // 4 seconds for the program started without waiting, then 3 after the termination, in which
  // nothing failed since nothing was tried.
  EXPECT_GE(took, 4000u + 3000u);
}

// A program the definition started without waiting ("<NOWAIT>") gets 4 seconds before anything
// is shut down: one that ends by itself within them ends with its own exit code.
TEST(CloseConflictingProcesses, AProgramStartedWithoutWaitingGetsFourSeconds) {
  for (const bool noWait : {false, true}) {
    SCOPED_TRACE(noWait ? "started without waiting" : "no such program");
    CloseBed bed;
    bed.run.launcher.ProgramStartedNoWait = noWait;
    SimProcess& program = bed.StartWindowed(kApp);
    program.endsAtTick = bed.machine.TickCount() + 3500;
    program.scriptedExitCode = 7;

    (void)bed.Close();
    EXPECT_EQ(Ending(program), noWait ? "ended with 7" : "ended with 0");
    EXPECT_FALSE(bed.run.launcher.ProgramStartedNoWait) << "cleared after the shutdown";
  }
}

// The process log with "/LOG" or the option word "PROCLOG", the installed program still open:
// the listed processes, the program's file as a conflicting process, then what the Restart
// Manager answered. It replaces an earlier log; in mode 0 none is written.
TEST(CloseConflictingProcesses, TheProcessLogLineByLine) {
  struct Case {
    const char* name;
    const char16_t* arguments;
    const char16_t* diagnostics;
    std::int16_t mode;
    bool written;
  };
  const Case cases[] = {
      {"/LOG", u"\"C:\\Program Files\\Sample\\qozun.dat\" /log", u"", 1, true},
      {"PROCLOG", u"\"C:\\Program Files\\Sample\\qozun.dat\"", u"lang proclog", 1, true},
      {"neither", u"\"C:\\Program Files\\Sample\\qozun.dat\" /SILENT", u"LANG", 1, false},
      {"mode 0", u"\"C:\\Program Files\\Sample\\qozun.dat\" /LOG", u"PROCLOG", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseBed bed;
    bed.machine.Files().PutText(kLog, "an earlier log");
    bed.run.CommandArguments = c.arguments;
    bed.run.definition.UninstallDiagFlags = c.diagnostics;
    bed.run.definition.ProcessCloseMode = c.mode;
    SimProcess& program = bed.StartWindowed(kApp);

    (void)bed.Close();
    if (!c.written) {
      EXPECT_EQ(bed.machine.Files().Text(kLog), "an earlier log");
      continue;
    }
    const std::vector<std::u16string> expected = {
        bed.ListedLine(bed.process),
        bed.ListedLine(program),
        u"",
        u"CONFLICTING PROCESS:C:\\Program Files\\Sample\\sample.exe",
        u"",
        u"RestartManagerCheckConflicting return val: 1",
        u"RestartManagerShutdownConflicting return val: 1",
    };
    EXPECT_EQ(bed.LogLines(), expected);
    EXPECT_EQ(bed.run.files.OpenFiles[1].handle, 0u) << "the log is closed";
  }
}

// A log that cannot be written does not stop the step.
TEST(CloseConflictingProcesses, ALogThatCannotBeMadeIsPassedOver) {
  CloseBed bed;
  bed.run.CommandArguments = u"qozun.dat /LOG";
  bed.machine.Faults().Fail(sim::SimCall::CreateFileW, winerr::kAccessDenied,
                            sim::SimFaults::kAlways);
  SimProcess& program = bed.Start(kApp);
  (void)bed.Close();  // a FileError that left the step would end the whole uninstall
  EXPECT_FALSE(program.running());
  for (const auto& slot : bed.run.files.OpenFiles) EXPECT_EQ(slot.handle, 0u);
}

// A whole interactive uninstall with the installed program open: the Restart Manager's
// shutdown also sends the confirmation dialog a close request, which the dialog ignores while
// programs are being closed; the program is closed, its file goes at once and the run ends in
// the completion dialog.
TEST(CloseConflictingProcesses, AnUninstallClosesTheOpenProgramAndItsFileGoesAtOnce) {
  Bed bed;
  bed.InstallFile(kApp);
  bed.Define(DefinitionBuilder().Info(u"NAME:Sample").File(kApp));
  bed.machine.restartManager.closeRequestToCaller = true;
  SimProcess& program = bed.machine.CreateProcess(kApp, kApp);
  sim::SimWindow window;
  window.pid = program.pid();
  window.caption = u"Sample";
  bed.machine.Desktop().windows[0x7770] = window;
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"Yes"));
  // The uninstaller beside the program remains; it is kept.
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"No"));
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"OK"));

  const Outcome run = bed.Run(bed.DefinitionPath());
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(bed.machine.User().Unused().empty());
  EXPECT_EQ(Ending(program), "ended with 0");
  EXPECT_FALSE(bed.machine.Files().FileExists(kApp));
  for (const auto& pending : bed.machine.Files().pendingRenames)
    EXPECT_FALSE(EqualsIgnoringCase(pending.source, kApp)) << "not left for the restart";
  const std::vector<sim::SimDialog> dialogs = bed.machine.User().Dialogs();
  ASSERT_EQ(dialogs.size(), 3u);
  std::vector<port::DialogEvent::Kind> events;
  for (const port::DialogEvent& event : dialogs[0].events) events.push_back(event.kind);
  EXPECT_EQ(events, (std::vector<port::DialogEvent::Kind>{port::DialogEvent::Kind::kButtonClicked,
                                                          port::DialogEvent::Kind::kCloseBox}));
  EXPECT_EQ(dialogs[1].layout.name, u"UninstallRemainingFiles");
  EXPECT_EQ(dialogs[2].layout.name, u"UninstallComplete");
}

}  // namespace
}  // namespace qoz::testing
