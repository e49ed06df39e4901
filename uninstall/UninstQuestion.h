// The confirmation dialog: "Are you sure you want to remove ... from your computer?". Its load
// step reads the definition, chooses the language and runs the pre-checks before the program
// decides between the automatic and the interactive path; the settings it finds are in the
// run's `question`.
#pragma once

#include "core/RunContext.h"

namespace qoz {

// Creates the dialog hidden and prepares the run.
void LoadUninstQuestion(RunContext& run);

}  // namespace qoz
