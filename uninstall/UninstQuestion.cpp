#include "uninstall/UninstQuestion.h"

#include <string>

#include "base/Text.h"
#include "core/EndProgram.h"
#include "core/Waits.h"
#include "files/FileOperations.h"
#include "files/RestartReplacement.h"
#include "files/TextFiles.h"
#include "registry/RegistryLayer.h"
#include "ui/LanguageForcing.h"
#include "ui/LoadLanguage.h"
#include "ui/ShowNotice.h"
#include "ui/UninstallProgress.h"
#include "uninstall/AccountPreChecks.h"
#include "uninstall/CommandLine.h"
#include "uninstall/DefinitionReader.h"
#include "uninstall/ProgramFilesFolder.h"
#include "uninstall/TemporaryCopyFolder.h"

namespace qoz {
namespace {

constexpr char16_t kNeeds64BitWindows[] =
    u"Error: This program was installed under a 64-bit OS, but this uninstaller could not detect "
    u"running under a 64-bit OS, specifically under WOW64. This program cannot be uninstalled.";

std::u16string VersionText(const OwnProgram& own) {
  return FromUtf8(std::to_string(own.OwnVersionMajor) + "." + std::to_string(own.OwnVersionMinor));
}

void ForceLanguage(RunContext& run) {
  LanguageForcingInputs inputs;
  inputs.commandLineForces = CommandLineForcesLanguage(run.CommandArguments);
  inputs.commandLineLanguage = ForcedLanguageFromCommandLine(run.CommandArguments);
  inputs.LanguageName = run.definition.LanguageName;
  inputs.UninstallDiagFlags = run.definition.UninstallDiagFlags;
  inputs.LanguageForce = run.definition.LanguageForce;
  if (const auto name = LanguageToForce(inputs)) LoadLanguage(run, *name);
}

void Check64BitWindows(RunContext& run) {
  const std::int16_t mode = run.definition.Bitness64Mode;
  if ((mode != 1 && mode != 2) || run.windows.Is64BitWindows) return;
  run.question.TheCaptionLine = kNeeds64BitWindows;
  (void)ShowNotice(run, run.question.TheCaptionLine, u"Error: 64-bit OS required", 0, false, 1);
  EndProgram(run, 2);
}

// No: the definition file is hidden and made read-only again, and the run ends.
[[noreturn]] void CancelUninstall(RunContext& run) {
  (void)SetAttributes(run, run.question.UninstallSettingsFile,
                      port::kFileAttributeHidden | port::kFileAttributeReadOnly);
  ScheduleOwnExecutableRemoval(run);
  CloseFile(run, kAllFiles);
  EndProgram(run, 0);
}

// A close request. The close box (a close message from anywhere: the box, Alt+F4, another
// program) is ignored while the sequence runs, which it would otherwise stop half-way, and
// while conflicting programs are being closed (their close messages may reach this window too);
// any other close (Windows shutting down) ends the run.
bool CloseRequest(RunContext& run, bool fromCloseBox) {
  if (fromCloseBox && (run.SequenceRunning || run.processes.ClosingProcessesBusy)) return false;
  ScheduleOwnExecutableRemoval(run);
  EndProgram(run, 0);
}

}  // namespace

void ScheduleOwnExecutableRemoval(RunContext& run) {
  // The copying run runs the installed executable, which stays until the uninstall removes it.
  if (run.KeepOwnExecutable || run.RelaunchPending || run.OwnRemovalScheduled) return;
  run.OwnRemovalScheduled = true;
  const OwnProgram& own = run.own;
  ReplaceAtRestart(run, own.OwnFolder + u"\\" + own.OwnBaseName + u".exe", u"");
  // The folder the copying run made for this copy goes after the copy.
  if (IsTemporaryCopyFolder(own.OwnFolder, run.folders.TempFolder))
    ReplaceAtRestart(run, own.OwnFolder, u"");
}

void ShowPleaseWait(RunContext& run) {
  if (run.question.AutoUninstallMode != kFlagFalse) return;
  port::Dialogs& dialogs = run.port.dialogs;
  // What the dialog shows is only for the user to see: a change that fails is left out.
  (void)dialogs.ShowWaitCursor(true);
  (void)dialogs.SetControlText(UninstQuestionForm::kTitleIndex, run.CurrentLanguage.Text[19]);
  (void)dialogs.ShowControl(UninstQuestionForm::kNoIndex, false);
  (void)dialogs.ShowControl(UninstQuestionForm::kYesIndex, false);
  ShowProgressControls(run);
  run.port.ui.PumpWaitingMessages();
  WaitSeconds(run.port.clock, 2.0f);
}

void HideUninstQuestion(RunContext& run) {
  if (run.question.AutoUninstallMode != kFlagFalse) return;
  (void)run.port.dialogs.ShowDialogWindow(false);
}

void ShowModuleInformation(RunContext& run) {
  const std::u16string message = u"QOZ Setup Uninstall Module.  " + run.CurrentLanguage.Text[18];
  const std::u16string title = u"QOZ Setup v" + VersionText(run.own) + u" Uninstall Module";
  (void)ShowNotice(run, message, title, 0, false, 1);
  ScheduleOwnExecutableRemoval(run);
  CloseFile(run, kAllFiles);
  EndProgram(run, 0);
}

void LoadUninstQuestion(RunContext& run, UninstQuestionForm& form) {
  UninstQuestion& question = run.question;
  FindSystemFolders(run);
  question.AutoUninstallMode = kFlagFalse;
  ParseCommandLine(run);
  SetRegView32(run.registry);
  // A language before anything can go wrong, so that early errors are shown in it.
  LoadLanguage(run, u"");
  IdentifyWindows(run.port.system, run.windows);
  if (question.UninstallSettingsFile.empty()) ShowModuleInformation(run);

  ReadDefinitionFile(run);
  FindDefinitionSections(run);
  ParseDefinition(run);
  FreeDefinitionLines(run);
  if (WantsCommandLineHelp(run.CommandArguments)) {
    ShowCommandLineHelp(run);
    EndProgram(run, 0);
  }
  if (run.RelaunchPending) return;

  SetUninstallEntryRegView(run.registry, run.definition.Bitness64Mode);
  FindProgramFilesFolder(run);
  ForceLanguage(run);
  const bool xpLook = Contains(UpperCase(run.definition.UninstallDiagFlags), u"FONTXP") ||
                      run.windows.MajorVersion <= 5;
  form.ChooseLook(xpLook);
  form.ApplyFonts(DialogFontContextOf(run));
  Check64BitWindows(run);
  if (run.windows.PlatformId == kPlatformNt) RunAccountPreChecks(run);
  form.SetCaptions(run.CurrentLanguage, run.definition.ProgramName,
                   run.definition.ProgramVersionText);
}

void RunUninstQuestion(RunContext& run, const UninstQuestionForm& form,
                       const std::function<void()>& onYes) {
  const auto handler = [&run, &onYes](const port::DialogEvent& event) {
    switch (event.kind) {
      case port::DialogEvent::Kind::kButtonClicked:
        switch (UninstQuestionForm::ButtonOfControl(event.control)) {
          case UninstQuestionForm::Button::kYes:
            onYes();
            return true;
          case UninstQuestionForm::Button::kNo:
            CancelUninstall(run);
          case UninstQuestionForm::Button::kNone:
            return false;
        }
        return false;
      case port::DialogEvent::Kind::kCloseBox:
        return CloseRequest(run, true);
      case port::DialogEvent::Kind::kClosedOtherwise:
        return CloseRequest(run, false);
    }
    return false;
  };
  (void)run.port.dialogs.RunModalDialog(form.ToDialogSpec(run.port.dialogs.GetScreenDpi()),
                                        handler);
  // The dialog could not be shown, or Yes came back without ending the run.
  ScheduleOwnExecutableRemoval(run);
  CloseFile(run, kAllFiles);
  EndProgram(run, 0);
}

}  // namespace qoz
