// The system message box, for the few places where the program's own notice dialog cannot
// be shown (its translations failed to load).
#pragma once

#include <cstdint>
#include <string>

#include "core/RunContext.h"

namespace qoz {

// Shows `text` in the system's message box with the MB_* `style`; an empty title becomes the
// program's title, and no owner the program's active window. Topmost mode 1, or 2 when there is
// no owner window even so, makes the box system-modal.
// The port's box shows the system icons only: with an icon resource name the style's own
// icon stays. The button pressed (IDOK, IDYES, ...), 0 when no box could be shown.
int ShowMessageBox(RunContext& run, const std::u16string& text, std::uint32_t style,
                   const std::u16string& title, const std::u16string& iconResourceName,
                   WindowHandle owner, int topmostMode);

}  // namespace qoz
