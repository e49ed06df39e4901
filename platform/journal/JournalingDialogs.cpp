/*
 * Wraps the dialog port around a stack of running dialogs: RunModalDialog pushes -1 for a dialog
 * that really runs, or, in a preview, the control count of a dialog it answers, and pops it when
 * the call returns. The control and window calls look only at the innermost entry. Under a real
 * dialog they pass to the inner port. Under a preview dialog they succeed without one, after
 * checking that the control index is in range.
 */
#include "platform/journal/JournalingDialogs.h"

#include "platform/journal/JournalingUserInterface.h"

namespace qoz::journal {
namespace {

using port::ControlKind;
using port::DialogEvent;

// The dialog's visible labels, one after the other.
std::u16string LabelTexts(const port::DialogSpec& dialog) {
  std::u16string texts;
  for (const port::ControlSpec& control : dialog.controls) {
    // Hidden labels, empty labels and every other kind of control are skipped, so the recorded
    // detail can be empty.
    if (control.kind != ControlKind::kLabel || !control.visible || control.text.empty()) continue;
    if (!texts.empty()) texts += u' ';
    texts += OneLine(control.text);
  }
  return texts;
}

// The index of the visible default button, -1 when there is none.
int DefaultButton(const port::DialogSpec& dialog) {
  // The index counts all controls, hidden ones included, and it is the index the click event
  // carries. For controls {label, default button} the result is 1.
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const port::ControlSpec& control = dialog.controls[i];
    if (control.kind == ControlKind::kButton && control.visible && control.isDefault)
      return static_cast<int>(i);
  }
  return -1;
}

// Pops the innermost running dialog when the scope ends, however it ends.
class RunningDialog {
 public:
  // Each dialog's entry is pushed for exactly the length of its RunModalDialog call, so the
  // stack's depth follows the nesting of dialogs.
  RunningDialog(std::vector<int>& running, int controls) : running_(running) {
    running_.push_back(controls);
  }
  ~RunningDialog() { running_.pop_back(); }
  RunningDialog(const RunningDialog&) = delete;
  RunningDialog& operator=(const RunningDialog&) = delete;

 private:
  std::vector<int>& running_;
};

}  // namespace

Status JournalingDialogs::RunModalDialog(const port::DialogSpec& dialog,
                                         const port::DialogHandler& handler) {
  if (c_.journal.previewing()) return PreviewDialog(dialog, handler);
  // A -1 entry makes InPreviewDialog false for calls the handler of this real dialog makes, even
  // when a preview dialog is running further out.
  const RunningDialog running(previewDialogs_, -1);
  return inner_.RunModalDialog(dialog, handler);
}

Status JournalingDialogs::PreviewDialog(const port::DialogSpec& dialog,
                                        const port::DialogHandler& handler) {
  // The dialog is recorded before its handler runs, so its entry comes ahead of any action the
  // handler causes.
  c_.journal.Record(Action::kShowDialog, OneLine(dialog.caption), LabelTexts(dialog));
  // PreviewControl accepts indices from 0 up to this count minus one.
  const RunningDialog running(previewDialogs_, static_cast<int>(dialog.controls.size()));
  const int button = DefaultButton(dialog);
  // A handler returning true ends the dialog here. A false answer to the default button falls
  // through to the close box.
  if (button >= 0 && handler(DialogEvent{DialogEvent::Kind::kButtonClicked, button}))
    return Status::Success();
  if (handler(DialogEvent{DialogEvent::Kind::kCloseBox, -1})) return Status::Success();
  (void)handler(DialogEvent{DialogEvent::Kind::kClosedOtherwise, -1});
  return Status::Success();
}

Status JournalingDialogs::PreviewControl(int control) const {
  // Only reached when InPreviewDialog is true, so back() exists and is at least 0. With 3
  // controls, index 3 fails with kControlIdNotFound.
  if (control < 0 || control >= previewDialogs_.back())
    return Status::Failure(winerr::kControlIdNotFound);
  return Status::Success();
}

Status JournalingDialogs::SetControlText(int control, const std::u16string& text) {
  if (InPreviewDialog()) return PreviewControl(control);
  return inner_.SetControlText(control, text);
}

Status JournalingDialogs::ShowControl(int control, bool show) {
  if (InPreviewDialog()) return PreviewControl(control);
  return inner_.ShowControl(control, show);
}

Status JournalingDialogs::SetProgressBar(int control, int position, int range) {
  if (InPreviewDialog()) return PreviewControl(control);
  return inner_.SetProgressBar(control, position, range);
}

Status JournalingDialogs::ShowDialogWindow(bool show) {
  // A preview dialog has no window, so showing it or the wait cursor changes nothing and reports
  // success.
  if (InPreviewDialog()) return Status::Success();
  return inner_.ShowDialogWindow(show);
}

Status JournalingDialogs::ShowWaitCursor(bool on) {
  if (InPreviewDialog()) return Status::Success();
  return inner_.ShowWaitCursor(on);
}

}  // namespace qoz::journal
