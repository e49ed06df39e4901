// The completion dialog: the last screen of an interactive uninstall. OK, Restart Now and
// closing the window all end the process.
#pragma once

#include "core/RunContext.h"

namespace qoz {

// Loads the completion dialog for run.RebootState and shows it modally. OK (and the close
// box or the system menu's Close, which do what OK does) ends the process with exit code 0;
// Restart Now asks Windows to restart first (RestartComputer) and ends it the same way; a
// close from outside (Windows ending, the task list) ends it at once. Open files are closed
// first each time. A dialog that cannot be shown ends the process as well. Never returns.
[[noreturn]] void ShowUninstallComplete(RunContext& run);

}  // namespace qoz
