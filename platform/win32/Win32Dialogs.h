// port::Dialogs over the Windows API: fonts and text metrics through GDI, and modal dialogs
// as a top-level window of our own class with STATIC labels, push buttons, and pictures and
// rectangles that the window paints itself.
#pragma once

#include <vector>

#include "platform/Dialogs.h"

namespace qoz::win32 {

// What a running dialog owns: its window, its controls' windows, fonts and brushes.
struct RunningDialog;

class Win32Dialogs final : public port::Dialogs {
 public:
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

 private:
  std::vector<RunningDialog*> running_;  // the dialogs running on this thread, outermost first
};

}  // namespace qoz::win32
