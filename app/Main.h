// The program's entry procedure.
#pragma once

#include "core/EndProgram.h"
#include "core/RunContext.h"

namespace qoz {

// Prepares the process, picks the run mode and runs it. Returns only in the interactive
// working run, leaving the confirmation dialog to drive the process; every other path ends
// the process through EndProgram.
void Main(RunContext& run);

}  // namespace qoz
