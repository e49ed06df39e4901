// The program's single way out: every path that ends the process goes through EndProgram,
// which gives back what the run holds machine-wide before the process ends.
#pragma once

#include <cstdint>

#include "core/RunContext.h"

namespace qoz {

// The name of the mutex that tells other programs of the installer platform that an
// uninstall is under way.
inline constexpr char16_t kUninstallMutexName[] = u"QOZUNINSTALL";

// Runs what the run asked to do before it ends (RunContext::BeforeEnd), releases the logged-on
// user's token and the uninstall mutex, writes the run's journal when
// one was started, and ends the process with the exit code (a negative code becomes 0; a
// preview always ends with 0). Never returns.
[[noreturn]] void EndProgram(RunContext& run, std::int16_t exitCode);

}  // namespace qoz
