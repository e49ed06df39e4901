// The program's entry procedure.
#pragma once

#include "core/EndProgram.h"
#include "core/RunContext.h"

namespace qoz {

// Prepares the process, picks the run mode and runs it. Every path ends the process through
// EndProgram; in the interactive working run the confirmation dialog's buttons choose how.
void Main(RunContext& run);

}  // namespace qoz
