// The process that started this one, when it is the copying run of the same uninstaller: it
// waits for this working copy to end and reports its exit code, so closing or terminating it
// would lose the outcome; its program file goes at the next restart as a file in use.
#pragma once

#include <cstdint>

namespace qoz {

struct RunContext;

// The ID of the process that started this one when its program file has this process's file
// name; 0 when it has another or the process list cannot be read.
std::uint32_t FindStartingCopyingRun(RunContext& run);

}  // namespace qoz
