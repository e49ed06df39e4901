#include "ui/MessageBox.h"

namespace qoz {

int ShowMessageBox(RunContext& run, const std::u16string& text, std::uint32_t style,
                   const std::u16string& title, const std::u16string& iconResourceName,
                   WindowHandle owner, int topmostMode) {
  (void)iconResourceName;  // the port's message box has no resource icons
  const std::u16string caption = title.empty() ? run.own.OwnBaseName : title;
  // Without an owner the box belongs to the program's active window; only with neither does
  // topmost mode 2 make it system-modal.
  if (owner == 0) owner = run.port.ui.GetActiveWindow();
  if (topmostMode == 1 || (topmostMode == 2 && owner == 0)) style |= port::kMbSystemModal;
  return run.port.ui.MessageBoxW(owner, text, caption, style);
}

}  // namespace qoz
