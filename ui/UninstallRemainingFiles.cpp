/*
 * Runs the remaining-files dialog and turns its answer into one bool. The handler writes the
 * answer into the form's RemoveFiles, which is read once the modal run returns; a Yes in the list
 * dialog becomes true only after a second Yes in the notice from ConfirmDeletion.
 */
#include "ui/UninstallRemainingFiles.h"

#include "base/Text.h"
#include "ui/ShowNotice.h"
#include "ui/UninstallRemainingFilesForm.h"

namespace qoz {
namespace {

constexpr std::int32_t kNoticeYesNo = 4;
constexpr std::int32_t kNoticeAnswerYes = 6;

// The second question; only its Yes deletes.
bool ConfirmDeletion(RunContext& run) {
  const std::u16string title =
      ReplaceAll(run.CurrentLanguage.Text[1], u"%1", run.definition.ProgramName);
  // The question is stored in run.question.TheCaptionLine before the notice is shown, and is
  // passed to it from there.
  run.question.TheCaptionLine = run.CurrentLanguage.Text[14];
  return ShowNotice(run, run.question.TheCaptionLine, title, kNoticeYesNo, false, 1) ==
         kNoticeAnswerYes;
}

}  // namespace

bool ShowUninstallRemainingFiles(RunContext& run, const std::vector<std::u16string>& entries) {
  UninstallRemainingFilesForm form;
  form.Load(DialogFontContextOf(run), run.definition.ProgramName,
            RemainingFilesListText(entries, run.definition.UninstallDiagFlags));
  // Pending window messages run once before the dialog is built and shown.
  run.port.ui.PumpWaitingMessages();
  const int dpi = run.port.dialogs.GetScreenDpi();

  const auto handler = [&run, &form](const port::DialogEvent& event) -> bool {
    switch (event.kind) {
      case port::DialogEvent::Kind::kButtonClicked:
        switch (UninstallRemainingFilesForm::ButtonOfControl(event.control)) {
          case UninstallRemainingFilesForm::Button::kYes:
            form.RemoveFiles = ConfirmDeletion(run);
            return true;
          case UninstallRemainingFilesForm::Button::kNo:
            form.RemoveFiles = false;
            return true;
          case UninstallRemainingFilesForm::Button::kNone:
            return false;
        }
        return false;
      case port::DialogEvent::Kind::kCloseBox:
        // The close is cancelled; the dialog goes as No makes it go.
      case port::DialogEvent::Kind::kClosedOtherwise:
        form.RemoveFiles = false;
        return true;
    }
    return false;
  };
  // A dialog that cannot be shown has no answer: the files stay.
  if (!run.port.dialogs.RunModalDialog(form.ToDialogSpec(dpi), handler).ok()) return false;
  return form.RemoveFiles;
}

}  // namespace qoz
