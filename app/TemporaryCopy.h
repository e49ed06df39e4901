// The copying run. The uninstaller lives in the folder it is to delete, and a running
// executable cannot delete itself; so an ordinary start copies the executable into a new
// folder under the temporary folder, starts the copy with the definition path, the switches
// and " /PP", and ends. The copy does the uninstall.
#pragma once

#include "core/RunContext.h"

namespace qoz {

// The copying run; ends the process. Nothing is copied or started when the definition cannot
// be read (its message was shown) or the command line names none (the module information was
// shown). The copy is started through the elevation prompt when the definition asks for an
// administrator that this process is not; the run then waits for the copy. An automatic run
// waits for the copy too and ends with the copy's exit code, so that whoever started it
// learns how the uninstall went.
[[noreturn]] void RelaunchFromTemporaryCopy(RunContext& run);

}  // namespace qoz
