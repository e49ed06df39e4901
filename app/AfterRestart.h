// The after-restart run: the helper that a logon starts once Windows has replaced the system
// files that were in use registers them, removes its list and, when nothing else is left, its
// folders at the following restart, deletes the two helper tasks, and ends with 0.
#pragma once

namespace qoz {

struct RunContext;

// "/PROCREG:" and the helper's folder (the rest of the arguments), "/WTS1" or "/WTS2" when a
// helper task started it. Ends the process with 0 in every case.
[[noreturn]] void ProcessAfterRestart(RunContext& run);

// Whether another process runs this program's executable (the same file name).
bool PreviousInstanceRunning(RunContext& run);

}  // namespace qoz
