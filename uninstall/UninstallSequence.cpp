/*
 * Runs the uninstall as one table of steps, each naming its work, its error mode and the progress
 * text it shows. RunUninstall sets SequenceRunning while the table runs, which the question
 * dialog's close handling reads. It then hands the table to RunSequenceSteps, which plans the
 * progress bar, journals and shows each step, and turns a trap step's file error into
 * EndWithSequenceError. Afterwards an interactive run swaps the question for the completion
 * dialog, and an automatic run may restart Windows.
 */
#include "uninstall/UninstallSequence.h"

#include <algorithm>
#include <cstdint>

#include "base/Text.h"
#include "core/EndProgram.h"
#include "core/RestartComputer.h"
#include "core/RunContext.h"
#include "files/FileError.h"
#include "files/InstallationTime.h"
#include "files/RestartReplacement.h"
#include "files/TextFiles.h"
#include "processes/AccountRights.h"
#include "processes/AclCommandLines.h"
#include "processes/ConflictingProcesses.h"
#include "processes/RunDefinitionPrograms.h"
#include "registry/RegistryInstructions.h"
#include "registry/RegistryLayer.h"
#include "steps/AssociationNotice.h"
#include "steps/InUseSystemFiles.h"
#include "steps/InstalledFiles.h"
#include "steps/MainRunList.h"
#include "steps/OverwrittenFiles.h"
#include "steps/PatchList.h"
#include "steps/RemainingFiles.h"
#include "steps/SystemFileBackups.h"
#include "steps/TaskItems.h"
#include "steps/UpdateOptionFiles.h"
#include "steps/VirtualStoreCopy.h"
#include "ui/ShowNotice.h"
#include "ui/UninstallComplete.h"
#include "ui/UninstallProgress.h"
#include "uninstall/ProgramFilesFolder.h"
#include "uninstall/UninstQuestion.h"

namespace qoz {
namespace {

constexpr char16_t kRedirectionNotDisabled[] =
    u"64-Bit file redirection could not be disabled. The program will continue to uninstall, "
    u"but it may not uninstall correctly!";

bool IsAutomatic(const RunContext& run) { return run.question.AutoUninstallMode != kFlagFalse; }

// The program folder is the definition file's folder; a path without one is an error. The
// definition's time says when the installation finished.
void DeriveProgramFolder(RunContext& run) {
  const std::u16string& file = run.question.UninstallSettingsFile;
  const std::size_t slash = file.rfind(u'\\');
  // A path with no backslash has no folder to take. Since this is a trap step, the FileError ends
  // the run through the uninstall error. A path "C:\App\x.dat" gives ActualCurDir "C:\App".
  if (slash == std::u16string::npos) throw FileError(kFileErrorNotFound);
  run.question.ActualCurDir = file.substr(0, slash);
  FindInstallationFinished(run);
}

void SwitchRedirectionOff(RunContext& run) {
  const std::int16_t mode = run.definition.Bitness64Mode;
  if (mode != 1 && mode != 2) return;
  // Only a zero result shows the warning, and the uninstall goes on either way.
  if (DisableFileRedirection(run.port.system, run.redirection) != 0) return;
  run.question.TheCaptionLine = kRedirectionNotDisabled;
  (void)ShowNotice(run, run.question.TheCaptionLine, u"", 0, false, 1);
}

void ProcessRegistryInstructions(RunContext& run) {
  // The default view follows Bitness64Mode for every instruction below. NOREGISTRYPROCESS skips
  // creating keys, setting values and deleting values, but key deletions run regardless.
  SetDefaultRegView(run.registry, run.definition.Bitness64Mode);
  if (run.question.NOREGISTRYPROCESS == kFlagFalse) {
    ProcessCreateKeys(run);
    ProcessSetKeyValues(run);
    ProcessDeleteValues(run);
  }
  ProcessDeleteKeys(run);
}

// The installed files are removed with the registry view of the program's uninstall entry,
// which stays current afterwards.
void RemoveInstalledFilesInEntryView(RunContext& run) {
  SetUninstallEntryRegView(run.registry, run.definition.Bitness64Mode);
  RemoveInstalledFiles(run);
  // Set again after the removal, so that the entry's view is current for the steps that follow,
  // whatever view the removal left.
  SetUninstallEntryRegView(run.registry, run.definition.Bitness64Mode);
}

// A patch takes its line out of its main program's run list.
void RemoveFromMainRunListOfPatch(RunContext& run) {
  const std::u16string mainDefinition = Trim(run.definition.AddedAutorunUninstallTo);
  if (!mainDefinition.empty()) RemoveFromMainRunList(run, mainDefinition);
}

// A patch leaves the program's folders as they are: only the lists are cleared and the emptied
// VirtualStore copy goes.
void RemoveRemainingFilesUnlessPatch(RunContext& run) {
  if (IsPatchRelatedRun(run.definition))
    ClearListsAndVirtualStoreCopy(run);
  else
    RemoveRemainingFiles(run);
}

void NoticeAssociations(RunContext& run) {
  if (AssociationNoticeDue(run)) NotifyAssociationsChanged(run);
}

// The diagnostic options that force the restart state.
void ForceRestartStateForDiagnosis(RunContext& run) {
  const std::u16string flags = UpperCase(run.definition.UninstallDiagFlags);
  if (Contains(flags, u"REB1")) run.RebootState = 1;
  // REB2 is tested last, so when both options appear the state ends at 2.
  if (Contains(flags, u"REB2")) run.RebootState = 2;
}

// Every entry here carries a function, so all 22 steps run and each moves the bar. A FileError
// from a kSkip step such as "please wait" or "file redirection" is passed over.
constexpr SequenceStep kSteps[] = {
    {"program folder", StepErrors::kTrap, DeriveProgramFolder},
    {"programs folder", StepErrors::kTrap, FindProgramFilesFolder},
    {"VirtualStore copy", StepErrors::kTrap, FindVirtualStoreCopy},
    {"please wait", StepErrors::kSkip, ShowPleaseWait, kProgressPreparingText},
    {"file redirection", StepErrors::kSkip, SwitchRedirectionOff},
    {"programs to run", StepErrors::kTrap, RunDefinitionPrograms},
    {"conflicting processes", StepErrors::kTrap, CloseConflictingProcesses,
     kProgressClosingProgramsText},
    {"scheduled tasks", StepErrors::kTrap, ProcessTaskItems, kProgressScheduledTasksText},
    {"access-control lines", StepErrors::kTrap, RunAclCommandLines, kProgressAccessRightsText},
    {"rights changes", StepErrors::kTrap, ApplyRightsChanges},
    {"registry instructions", StepErrors::kTrap, ProcessRegistryInstructions,
     kProgressRegistryText},
    {"installed files", StepErrors::kTrap, RemoveInstalledFilesInEntryView, kProgressFilesText},
    {"overwritten files", StepErrors::kSkip, RestoreOverwrittenFiles, kProgressBackupsText},
    {"system-file backups", StepErrors::kSkip, HandleSystemFileBackups},
    {"platform folders", StepErrors::kSkip, CleanPlatformFolders, kProgressRemainingFilesText},
    {"update-option files", StepErrors::kSkip, RemoveUpdateOptionFiles},
    {"patch list", StepErrors::kSkip, RewritePatchList},
    {"remaining files", StepErrors::kTrap, RemoveRemainingFilesUnlessPatch},
    {"main run list", StepErrors::kTrap, RemoveFromMainRunListOfPatch, kProgressFinishingText},
    {"own executable", StepErrors::kTrap, ScheduleOwnExecutableRemoval},
    {"association notice", StepErrors::kTrap, NoticeAssociations},
    {"restart state for diagnosis", StepErrors::kTrap, ForceRestartStateForDiagnosis},
};

// The progress bar's units: one per step this build carries and one per installed-file entry,
// which the installed-files step counts.
std::int64_t ProgressUnitsOf(const RunContext& run, std::span<const SequenceStep> steps) {
  // Null steps are left out because the loop skips them without moving the bar. For example, 22
  // carried steps and 40 file entries plan 62 units.
  const auto carried = std::count_if(steps.begin(), steps.end(),
                                     [](const SequenceStep& step) { return step.run != nullptr; });
  return static_cast<std::int64_t>(carried) +
         static_cast<std::int64_t>(run.definition.FileEntries.size());
}

// An automatic run restarts Windows only when its switches ask for it: "/RB1" when a restart
// is recommended or required, "/RB2" when it is required.
void RestartWhenTheSwitchesAsk(RunContext& run) {
  const bool whenRecommended = run.question.AUTOFORCEREBOOTONE != kFlagFalse;
  // /RB1 covers the /RB2 case too: with /RB1, a state of 2 also restarts. With only /RB2, a state
  // of 1 does not.
  const bool whenRequired = whenRecommended || run.question.AUTOFORCEREBOOTTWO != kFlagFalse;
  if ((run.RebootState == 1 && whenRecommended) || (run.RebootState == 2 && whenRequired))
    RestartComputer(run);
}

}  // namespace

std::span<const SequenceStep> UninstallSequenceSteps() { return kSteps; }

void EndWithSequenceError(RunContext& run) {
  run.question.TheCaptionLine = run.CurrentLanguage.Text[17];
  ScheduleLockedFolders(run);
  if (!IsAutomatic(run)) (void)ShowNotice(run, run.question.TheCaptionLine, u"", 0, false, 1);
  CloseFile(run, kAllFiles);
  EndProgram(run, IsAutomatic(run) ? 2 : 0);
}

void RunSequenceSteps(RunContext& run, std::span<const SequenceStep> steps) {
  PlanProgress(run, ProgressUnitsOf(run, steps));
  for (const SequenceStep& step : steps) {
    if (step.run == nullptr) continue;
    // The journal is optional; when present, it gets each carried step's name before the step's
    // work starts.
    if (run.journal != nullptr) run.journal->BeginStep(step.name);
    BeginProgressStep(run, step.progressText);
    try {
      step.run(run);
    } catch (const FileError&) {
      // A kSkip step's FileError is swallowed and the bar still moves on. EndWithSequenceError
      // does not return, so a trapped step never reaches EndProgressStep. Other exception types
      // propagate.
      if (step.errors == StepErrors::kTrap) EndWithSequenceError(run);
    }
    EndProgressStep(run);
    // One round of window messages between steps keeps the dialog updated. A close from its close
    // box is refused meanwhile because SequenceRunning is set.
    run.port.ui.PumpWaitingMessages();
  }
}

void RunUninstall(RunContext& run) {
  {
    struct Running {
      // The guard clears SequenceRunning when the steps return or when an exception leaves them,
      // before the completion dialog is shown.
      explicit Running(RunContext& r) : run(r) { run.SequenceRunning = true; }
      ~Running() { run.SequenceRunning = false; }
      RunContext& run;
    } running(run);
    RunSequenceSteps(run, UninstallSequenceSteps());
  }
  if (run.journal != nullptr) run.journal->BeginStep("end");
  if (!IsAutomatic(run)) {
    HideUninstQuestion(run);
    ShowUninstallComplete(run);
  }
  // RebootState is read as the steps left it, including any value forced by the REB1 and REB2
  // diagnostic options.
  RestartWhenTheSwitchesAsk(run);
}

}  // namespace qoz
