// Whether ClearType font smoothing is on; the dialog fonts depend on it.
#pragma once

#include "core/WindowsVersion.h"
#include "platform/UserInterface.h"

namespace qoz {

// False on Windows 2000 and earlier; otherwise whether font smoothing is on and of the
// ClearType kind. A query that fails counts as off.
bool DetectClearType(port::UserInterface& ui, const WindowsVersion& windows);

}  // namespace qoz
