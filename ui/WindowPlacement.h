// Placing a dialog: centred, in front of other windows, optionally kept on top; and giving
// the dialog's icon to its taskbar entry.
#pragma once

#include "core/WindowsVersion.h"
#include "platform/UserInterface.h"

namespace qoz {

// Shows the dialog with `showCommand`, centred first when `centre`, raised above other
// windows without staying there when `bringToFront`, and kept topmost when `stayOnTop`.
// Before Windows 2000 the dialog is only shown. Errors are ignored.
void ShowWindowInFront(port::UserInterface& ui, const WindowsVersion& windows, WindowHandle form,
                       bool bringToFront, bool stayOnTop, bool centre, int showCommand);

// Moves the dialog to the middle of the screen.
void CentreOnScreen(port::UserInterface& ui, WindowHandle form);

// Gives the dialog's big icon (or the system's default one) to the last window of its owner
// chain, which carries the taskbar entry; whether that window now reports the icon.
bool SetTaskbarIcon(port::UserInterface& ui, WindowHandle form);

}  // namespace qoz
