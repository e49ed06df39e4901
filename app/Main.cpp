// Start-up and the run modes. Every start prepares the process the same way, then the
// argument text decides what this process is: a writer of the translation table (which then
// goes on), the access-control tool's extractor, the after-restart worker, the reserved
// helper name that must do nothing, the copying run that starts a temporary copy, or the
// working run that uninstalls.
#include "app/Main.h"

#include "app/AfterRestart.h"
#include "app/RunModes.h"
#include "app/TemporaryCopy.h"
#include "base/Text.h"
#include "core/SystemFolders.h"
#include "core/UninstallLog.h"
#include "core/Waits.h"
#include "files/TextFiles.h"
#include "processes/AclCommandLines.h"
#include "processes/StartingProcess.h"
#include "ui/ClearType.h"
#include "ui/TranslationDump.h"
#include "uninstall/CommandLine.h"
#include "uninstall/PatchOrderRefusal.h"
#include "uninstall/TemporaryCopyFolder.h"
#include "uninstall/UninstQuestion.h"
#include "uninstall/UninstallSequence.h"

namespace qoz {
namespace {

// Windows Vista and later, and XP from its first service pack, have
// DisableProcessWindowsGhosting.
bool HasWindowsGhosting(const WindowsVersion& windows) {
  return windows.MajorVersion >= 6 ||
         (windows.MajorVersion == 5 && windows.MinorVersion == 1 && windows.ServicePackMajor >= 1);
}

void PrepareProcess(RunContext& run) {
  (void)run.port.ui.InitCommonControlsEx(port::kIccUserExClasses);
  IdentifyWindows(run.port.system, run.windows);
  GetOwnPathAndVersion(run.port.system, run.own);
  run.CommandArguments = Trim(GetCommandArguments(run.port.system, run.own));
  run.files.LongPathMode = true;
  run.files.DefaultWriteCodePage = 0;
  run.ClearTypeEnabled = DetectClearType(run.port.ui, run.windows);
}

// The working run: take the mutex, load the confirmation dialog hidden, then either run the
// uninstall at once or show the dialog and leave the rest to it.
void WorkingRun(RunContext& run, const std::u16string& upperArguments) {
  const bool startedByUninstaller = Contains(upperArguments, u"/RUNFROMUN");
  if (!startedByUninstaller) {
    // Not tested: an existing mutex or a failure does not stop the run.
    (void)CreateNamedMutex(run.port, run.mutexes, kUninstallMutexName, false);
    run.port.ui.PumpWaitingMessages();
  }
  if (HasWindowsGhosting(run.windows)) (void)run.port.ui.DisableProcessWindowsGhosting();
  run.processes.SparedProcessId = FindStartingCopyingRun(run);
  // A working copy goes at the next restart, with its folder, however its run ends.
  run.BeforeEnd = [&run] {
    if (IsTemporaryCopyFolder(run.own.OwnFolder, run.folders.TempFolder))
      ScheduleOwnExecutableRemoval(run);
  };

  UninstQuestionForm form;
  LoadUninstQuestion(run, form);

  if (run.question.AutoUninstallMode) {
    if (!startedByUninstaller) WaitSeconds(run.port.clock, 3.0f);
    run.port.ui.PumpWaitingMessages();
    RunUninstall(run);
    CloseFile(run, kAllFiles);
    EndProgram(run, 0);
  }

  WaitSeconds(run.port.clock, 0.25f);
  run.port.ui.PumpWaitingMessages();
  RefuseUnlessNewestPatch(run);
  RunUninstQuestion(run, form, [&run] { RunUninstall(run); });
}

}  // namespace

void Main(RunContext& run) {
  PrepareProcess(run);
  const std::u16string upperArguments = UpperCase(run.CommandArguments);
  if (WantsTranslationDump(upperArguments)) WriteTranslationDump(run);  // then the start goes on

  const JournalSwitches journal = JournalSwitchesFromCommandLine(run.CommandArguments);
  RunMode mode = SelectRunMode(upperArguments, run.own.OwnBaseName);
  // A preview changes nothing, so it needs no working copy to free the program folder.
  if (mode == RunMode::kCopyingRun && journal.preview) mode = RunMode::kWorkingRun;
  switch (mode) {
    case RunMode::kAclToolExtraction:
      FindSystemFolders(run);
      (void)WriteAclTool(run);
      CloseFile(run, kAllFiles);
      EndProgram(run, 0);
    case RunMode::kAfterRestart:
      if (!PreviousInstanceRunning(run)) ProcessAfterRestart(run);
      CloseFile(run, kAllFiles);
      EndProgram(run, 0);
    case RunMode::kExtraProcGuard:
      CloseFile(run, kAllFiles);
      EndProgram(run, 0);
    case RunMode::kCopyingRun:
      RelaunchFromTemporaryCopy(run);
    case RunMode::kWorkingRun:
      StartJournal(run, journal.preview, journal.file);
      WorkingRun(run, upperArguments);
      return;
  }
}

}  // namespace qoz
