#include "ui/UninstallComplete.h"

#include "core/EndProgram.h"
#include "core/RestartComputer.h"
#include "files/TextFiles.h"
#include "processes/ClosingWebPage.h"
#include "ui/UninstallCompleteForm.h"

namespace qoz {
namespace {

[[noreturn]] void CloseFilesAndEnd(RunContext& run) {
  CloseFile(run, kAllFiles);
  EndProgram(run, 0);
}

[[noreturn]] void CarryOutOk(RunContext& run) {
  if (!run.definition.OpenUrlOnUninstall.empty())
    OpenClosingWebPage(run, run.definition.OpenUrlOnUninstall, run.folders.TempFolder, true);
  CloseFilesAndEnd(run);
}

// The buttons are not disabled first: the dialog's messages do not run again before the
// process ends, so no second click can arrive.
[[noreturn]] void CarryOutRestartNow(RunContext& run) {
  RestartComputer(run);
  CloseFilesAndEnd(run);
}

}  // namespace

void ShowUninstallComplete(RunContext& run) {
  UninstallCompleteForm form;
  form.Load(DialogFontContextOf(run), run.definition.ProgramName, run.RebootState);
  const int dpi = run.port.dialogs.GetScreenDpi();
  form.SizeRemovalTextToFit(run.port.dialogs, dpi);

  const auto handler = [&run](const port::DialogEvent& event) -> bool {
    switch (event.kind) {
      case port::DialogEvent::Kind::kButtonClicked:
        switch (UninstallCompleteForm::ButtonOfControl(event.control)) {
          case UninstallCompleteForm::Button::kOk:
            CarryOutOk(run);
          case UninstallCompleteForm::Button::kRestartNow:
            CarryOutRestartNow(run);
          case UninstallCompleteForm::Button::kNone:
            return false;
        }
        return false;
      case port::DialogEvent::Kind::kCloseBox:
        // The close is cancelled and OK is carried out instead, the web page included.
        CloseFile(run, kAllFiles);
        CarryOutOk(run);
      case port::DialogEvent::Kind::kClosedOtherwise:
        CloseFilesAndEnd(run);
    }
    return false;
  };
  // The dialog could not be shown: the uninstall is done all the same.
  (void)run.port.dialogs.RunModalDialog(form.ToDialogSpec(dpi), handler);
  CloseFilesAndEnd(run);
}

}  // namespace qoz
