// The programs folder ("C:\Program Files") that the installation's paths are measured against.
// The program is 32-bit, so on 64-bit Windows the shell names the 32-bit programs folder; a
// 64-bit installation wants the 64-bit one, which the registry names, or failing that the
// shell's answer without its " (x86)".
#pragma once

#include "core/RunContext.h"

namespace qoz {

// Sets run.folders.ProgramFilesFolder, empty when no folder is found. Reads the registry in
// the run's current view, which the caller has made the uninstall entry's view.
void FindProgramFilesFolder(RunContext& run);

}  // namespace qoz
