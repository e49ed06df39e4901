// The program information section's keys: the program's name, version and type, its
// administrator requirements, install mode and bitness, and a few stored facts.
#pragma once

#include "definition/KeyLine.h"
#include "definition/UninstallDefinition.h"

namespace qoz {

// Applies every program information key that the line contains, in the keys' order. False
// when a small integer is out of range.
[[nodiscard]] bool ApplyProgramInfoLine(const KeyLine& line, UninstallDefinition& definition);

}  // namespace qoz
