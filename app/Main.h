// The program's entry procedure and its single way out.
#pragma once

#include <cstdint>

#include "app/RunContext.h"

namespace qoz {

// The name of the mutex that tells other programs of the installer platform that an
// uninstall is under way.
inline constexpr char16_t kUninstallMutexName[] = u"QOZUNINSTALL";

// Prepares the process, picks the run mode and runs it. Returns only in the interactive
// working run, leaving the confirmation dialog to drive the process; every other path ends
// the process through EndProgram.
void Main(RunContext& run);

// Releases the logged-on user's token and the uninstall mutex, and ends the process with
// the exit code (a negative code becomes 0). Never returns.
[[noreturn]] void EndProgram(RunContext& run, std::int16_t exitCode);

}  // namespace qoz
