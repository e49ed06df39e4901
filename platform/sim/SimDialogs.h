// The simulated process's port::Dialogs: the machine's screen. A modal dialog is recorded
// with its whole description and answered at once from the user's queue (SimUserActions).
// While its handler runs, the program can change the dialog: each change goes into the
// dialog's live description, which the user's later looks see, and is written as a line into
// the dialog's record.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace qoz::sim {

class SimProcess;

class SimDialogs final : public port::Dialogs {
 public:
  explicit SimDialogs(SimProcess& process) : process_(process) {}

  int GetScreenDpi() override;
  Result<std::u16string> GetRealizedFaceName(const port::FontSpec& font) override;
  Result<int> MeasureWrappedText(const port::FontSpec& font, const std::u16string& text,
                                 int widthPx) override;
  Status RunModalDialog(const port::DialogSpec& dialog,
                        const port::DialogHandler& handler) override;
  Status SetControlText(int control, const std::u16string& text) override;
  Status ShowControl(int control, bool show) override;
  Status ShowDialogWindow(bool show) override;
  Status SetProgressBar(int control, int position, int range) override;
  Status ShowWaitCursor(bool on) override;

  // A close request (WM_CLOSE, as the window menu's Close sends it) that reaches the innermost
  // running dialog from outside while its handler is busy: the event goes into the dialog's
  // record and to its handler, whose answer is returned. False when no dialog runs. A form that
  // honours the request ends the process itself.
  bool DeliverCloseRequest();

 private:
  // A dialog that RunModalDialog runs: its description as it is now, its record and its form.
  struct Running {
    port::DialogSpec live;
    std::size_t record = 0;  // index in the user's record of what was shown
    const port::DialogHandler* handler = nullptr;
  };

  // The innermost running dialog, or null.
  Running* Innermost();
  // The control `control` of the innermost dialog, after the checks every change makes.
  Result<port::ControlSpec*> ControlOf(int control);
  void Record(const std::string& change);

  SimProcess& process_;
  std::vector<Running*> running_;  // outermost first
};

}  // namespace qoz::sim
