// The programs-to-run section's lines: a command line, optionally followed by "<NOWAIT>" (do not
// wait for the program to end) and "<NARUNASNA>" (run it as the logged-on user).
#pragma once

#include "definition/KeyLine.h"
#include "definition/UninstallDefinition.h"

namespace qoz {

// The record of a non-blank programs-to-run line.
ProgramLine ParseProgramLine(const KeyLine& line);

}  // namespace qoz
