// The dialogs as the journal sees them. In a preview no dialog waits for a person: it is
// recorded with its caption and the texts of its visible labels, and its handler is given at
// once what the default button would give (the close box when there is none, or when the
// default button does not end it; then a close from outside, which ends every dialog). While
// such a dialog's handler runs, the calls on the running dialog succeed without a window.
// Outside a preview every dialog passes through unrecorded; measuring text and fonts always does.
#pragma once

#include <vector>

#include "platform/Dialogs.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

class JournalingDialogs final : public port::Dialogs {
 public:
  explicit JournalingDialogs(JournalContext& context)
      : c_(context), inner_(context.inner.dialogs) {}

  int GetScreenDpi() override { return inner_.GetScreenDpi(); }
  Result<std::u16string> GetRealizedFaceName(const port::FontSpec& font) override {
    return inner_.GetRealizedFaceName(font);
  }
  Result<int> MeasureWrappedText(const port::FontSpec& font, const std::u16string& text,
                                 int widthPx) override {
    return inner_.MeasureWrappedText(font, text, widthPx);
  }
  Status RunModalDialog(const port::DialogSpec& dialog,
                        const port::DialogHandler& handler) override;
  Status SetControlText(int control, const std::u16string& text) override;
  Status ShowControl(int control, bool show) override;
  Status SetProgressBar(int control, int position, int range) override;
  Status ShowDialogWindow(bool show) override;
  Status ShowWaitCursor(bool on) override;

 private:
  Status PreviewDialog(const port::DialogSpec& dialog, const port::DialogHandler& handler);
  // Whether the innermost running dialog is one a preview answered.
  bool InPreviewDialog() const { return !previewDialogs_.empty() && previewDialogs_.back() >= 0; }
  // A running dialog's call that a preview answers: whether the control is one of it.
  Status PreviewControl(int control) const;

  JournalContext& c_;
  port::Dialogs& inner_;
  // The dialogs running, innermost last: the controls of one a preview answered, -1 for a real
  // one.
  std::vector<int> previewDialogs_;
};

}  // namespace qoz::journal
