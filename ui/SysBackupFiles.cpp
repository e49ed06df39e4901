/*
 * Asks whether to restore the system files. The form is loaded with the current language and the
 * program name, then runs modally while the handler updates RestoreSystemFiles. Only a click on
 * cmdRestore yields true; every other way out leaves or sets false.
 */
#include "ui/SysBackupFiles.h"

#include "ui/SysBackupFilesForm.h"

namespace qoz {

bool ShowSysBackupFiles(RunContext& run) {
  SysBackupFilesForm form;
  form.Load(DialogFontContextOf(run), run.definition.ProgramName);
  bool RestoreSystemFiles = false;
  // Returning false keeps the dialog open, as a click on either label (kNone) does.
  const auto handler = [&RestoreSystemFiles](const port::DialogEvent& event) -> bool {
    switch (event.kind) {
      case port::DialogEvent::Kind::kButtonClicked:
        switch (SysBackupFilesForm::ButtonOfControl(event.control)) {
          case SysBackupFilesForm::Button::kRestore:
            RestoreSystemFiles = true;
            return true;
          case SysBackupFilesForm::Button::kNoRestore:
            RestoreSystemFiles = false;
            return true;
          case SysBackupFilesForm::Button::kNone:
            return false;
        }
        return false;
      case port::DialogEvent::Kind::kCloseBox:
        // The close is cancelled and taken as No.
        RestoreSystemFiles = false;
        return true;
      // The answer stays as it was, which is false unless Yes was already recorded.
      case port::DialogEvent::Kind::kClosedOtherwise:
        return true;
    }
    return false;
  };
  const int dpi = run.port.dialogs.GetScreenDpi();
  (void)run.port.dialogs.RunModalDialog(form.ToDialogSpec(dpi), handler);
  return RestoreSystemFiles;
}

}  // namespace qoz
