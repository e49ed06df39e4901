// Closing the programs that run from the installed files or hold them, before the files are
// removed, so that they can go at once rather than at the next restart: from Windows Vista on
// the Restart Manager asks the applications and services that use the files to close (and ends
// those that do not), then every Windows ends the processes that run from an installed file.
// The uninstaller itself and the copying run that waits for it are never closed.
#pragma once

#include "core/RunContext.h"

namespace qoz {

// The sequence step. ProcessCloseMode 0 does nothing; 1 hands every installed file to the
// Restart Manager, 2 every one but the programs (".EXE"); both then end the processes that run
// from installed files, which is all any other mode does. ClosingProcessesBusy is set while
// programs are being shut down or ended. No failure ends the step or shows a message.
void CloseConflictingProcesses(RunContext& run);

}  // namespace qoz
