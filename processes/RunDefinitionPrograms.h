// The uninstall step that runs the programs the definition names, in file order, before
// anything is closed or removed: as written, as the logged-on user when the item asks for it
// and the run acts for that user, or, for an uninstaller of this platform, through this
// uninstaller's own temporary copy.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// Runs every item; an item that cannot be started is passed over. Sets ProgramStartedNoWait
// when an item is not waited for.
void RunDefinitionPrograms(RunContext& run);

// The command line that runs an item naming "QOZUN" through the running uninstaller, which
// in a working run is its copy under the temporary folder: its path in quotes, the item's text
// after its first ".EXE" (without one, the arguments the splitter finds), then " /PP /RUNFROMUN".
std::u16string OwnCopyCommandLine(const RunContext& run, const std::u16string& itemLine);

}  // namespace qoz
