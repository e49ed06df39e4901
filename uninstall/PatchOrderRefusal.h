// Before the confirmation dialog of an interactive run: a patch that is not the newest one on
// its main program is not removed. The user is told which patch must go first, and the run
// ends.
#pragma once

namespace qoz {

struct RunContext;

// Checks the patch removal order when the definition names a main definition; when this
// patch may not go now, shows why (texts 20, 21 or 22), hides the definition file and makes it
// read-only again, and ends the run with 0.
void RefuseUnlessNewestPatch(RunContext& run);

}  // namespace qoz
