#include "processes/ConflictingProcesses.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/Waits.h"
#include "processes/MarkedProcesses.h"
#include "processes/ProcessListing.h"
#include "processes/ProcessLog.h"
#include "processes/RestartManagerSession.h"

namespace qoz {
namespace {

// The file entries after this one are folders the installer made.
constexpr char16_t kSetupCreatedFoldersFlag[] = u"--SETUPCREATEDFOLDERSFLAG--";
constexpr char16_t kTag32[] = u"<32BIT>";
constexpr char16_t kTag64[] = u"<64BIT>";
constexpr std::size_t kTagLength = 7;

// A program the definition started without waiting gets this long before it is closed.
constexpr float kNoWaitProgramSeconds = 4.0f;
// After the ending of processes: longer when the Restart Manager shut programs down as well.
constexpr float kAfterShutdownSeconds = 6.0f;
constexpr float kAfterTerminationSeconds = 3.0f;

// `text` with `part` (found ignoring case) replaced by `by`; nullopt when `part` is not there.
std::optional<std::u16string> ReplaceIgnoringCase(const std::u16string& text,
                                                  const std::u16string& part,
                                                  const std::u16string& by) {
  if (part.empty()) return std::nullopt;
  const std::size_t at = UpperCase(text).find(UpperCase(part));
  if (at == std::u16string::npos) return std::nullopt;
  return text.substr(0, at) + by + text.substr(at + part.size());
}

// The path an installed-file entry names as the processes see it: on 64-bit Windows a 32-bit
// installation's System-folder files (and those tagged "<32BIT>") are in SysWOW64; any other
// bitness tag goes. A tag that stays ("<RECURSIVE>", ...) leaves a "<" in the path.
std::u16string FoldedPath(const RunContext& run, const std::u16string& entry) {
  const SystemFolders& folders = run.folders;
  const bool foldable = run.windows.Is64BitWindows && !folders.SysWow64Folder.empty();
  const std::u16string upper = UpperCase(entry);
  if (!Contains(upper, u"BIT>")) {
    if (foldable && run.definition.Bitness64Mode == 0) {
      if (auto folded = ReplaceIgnoringCase(entry, folders.SystemFolder, folders.SysWow64Folder))
        return *folded;
    }
    return entry;
  }
  const std::size_t tag32 = upper.find(kTag32);
  if (tag32 != std::u16string::npos && foldable) {
    if (auto before = ReplaceIgnoringCase(entry.substr(0, tag32), folders.SystemFolder,
                                          folders.SysWow64Folder))
      return *before + entry.substr(tag32 + kTagLength);
  }
  for (const char16_t* tag : {kTag32, kTag64}) {
    const std::size_t at = upper.find(tag);
    if (at != std::u16string::npos) return entry.substr(0, at) + entry.substr(at + kTagLength);
  }
  return entry;
}

std::u16string Number(int value) { return FromUtf8(std::to_string(value)); }

// The image the process list gives for a process, or empty text.
std::u16string ListedImageOf(const RunContext& run, std::uint32_t processId) {
  if (processId == 0) return {};
  for (const ProcessListEntry& entry : run.processes.ProcessList)
    if (ListedProcessId(entry) == processId) return entry.image;
  return {};
}

// ClosingProcessesBusy for as long as it lives.
class BusyClosing {
 public:
  explicit BusyClosing(ProcessListState& state) : state_(state) {
    state_.ClosingProcessesBusy = true;
  }
  ~BusyClosing() { state_.ClosingProcessesBusy = false; }
  BusyClosing(const BusyClosing&) = delete;
  BusyClosing& operator=(const BusyClosing&) = delete;

 private:
  ProcessListState& state_;
};

// Ends a session that an unwinding step leaves open; the step ends it itself otherwise.
class SessionOnUnwind {
 public:
  SessionOnUnwind(port::RestartManager& rm, RestartManagerSession& session)
      : rm_(rm), session_(session) {}
  ~SessionOnUnwind() {
    if (std::uncaught_exceptions() > exceptions_ && session_.open)
      (void)RestartManagerEndSession(rm_, session_);
  }
  SessionOnUnwind(const SessionOnUnwind&) = delete;
  SessionOnUnwind& operator=(const SessionOnUnwind&) = delete;

 private:
  port::RestartManager& rm_;
  RestartManagerSession& session_;
  int exceptions_ = std::uncaught_exceptions();
};

void Wait(RunContext& run, float seconds) {
  bool fastPoll = false;
  const bool stop = false;
  PumpingWait(run.port.ui, run.port.clock, seconds, fastPoll, stop);
}

}  // namespace

void CloseConflictingProcesses(RunContext& run) {
  const std::int16_t mode = run.definition.ProcessCloseMode;
  if (!TakeProcessList(run, false) || mode == 0) return;
  ProcessListState& state = run.processes;
  port::RestartManager& rm = run.port.restartManager;

  ProcessLog log(run);
  if (ProcessLogWanted(run)) {
    log.Open();
    for (const ProcessListEntry& entry : state.ProcessList)
      log.Line(entry.image + u"    ProcID:" + entry.processId);
  }

  RestartManagerSession session;
  const SessionOnUnwind endOnUnwind(rm, session);
  const bool byRestartManager = mode == 1 || mode == 2;
  bool sessionInUse =
      byRestartManager && run.windows.MajorVersion > 5 && RestartManagerStartSession(rm, session);
  const auto giveUpSession = [&] {
    sessionInUse = false;
    (void)RestartManagerEndSession(rm, session);
  };
  // The copying run that waits for this one runs the installed uninstaller: a session that
  // held that file would have the Restart Manager shut it down with the other programs.
  const std::u16string sparedImage = ListedImageOf(run, state.SparedProcessId);

  std::vector<std::u16string> batch;
  for (const std::u16string& entry : run.definition.FileEntries) {
    if (EqualsIgnoringCase(Trim(entry), kSetupCreatedFoldersFlag)) break;
    const std::u16string path = FoldedPath(run, entry);
    if (Contains(path, u"<")) continue;
    if (MarkProcessesUsing(run, path) && log.on()) {
      log.Line(u"");
      log.Line(u"CONFLICTING PROCESS:" + path);
    }
    if (!sessionInUse) continue;
    if (mode == 2 && Contains(UpperCase(path), u".EXE")) continue;
    if (!sparedImage.empty() && EqualsIgnoringCase(path, sparedImage)) continue;
    batch.push_back(path);
    if (batch.size() < kRestartManagerBatchSize) continue;
    // A failed registration gives the Restart Manager up; the marking goes on for the ending
    // of processes below.
    if (!RestartManagerRegisterFiles(rm, session, batch)) giveUpSession();
    batch.clear();
  }
  if (sessionInUse && !batch.empty() && !RestartManagerRegisterFiles(rm, session, batch))
    giveUpSession();

  bool shutDownInModeOne = false;
  if (sessionInUse) {
    const std::vector<std::uint32_t> neverClosed = {run.port.processes.GetCurrentProcessId(),
                                                    state.SparedProcessId};
    const int found = RestartManagerCheckConflicting(rm, session, neverClosed);
    log.Line(u"");
    log.Line(u"RestartManagerCheckConflicting return val: " + Number(found));
    if (found == kRestartManagerDone) {
      const BusyClosing busy(state);
      if (run.launcher.ProgramStartedNoWait) Wait(run, kNoWaitProgramSeconds);
      const int shut = RestartManagerShutdownConflicting(rm, session, true);
      log.Line(u"RestartManagerShutdownConflicting return val: " + Number(shut));
      run.launcher.ProgramStartedNoWait = false;
      shutDownInModeOne = mode == 1 && shut == kRestartManagerDone;
    }
    (void)RestartManagerEndSession(rm, session);
  }

  if (!state.MarkedProcesses.empty()) {
    const BusyClosing busy(state);
    if (run.launcher.ProgramStartedNoWait) Wait(run, kNoWaitProgramSeconds);
    if (TerminateMarkedProcesses(run))
      Wait(run, shutDownInModeOne ? kAfterShutdownSeconds : kAfterTerminationSeconds);
  }
  log.Close();
}

}  // namespace qoz
