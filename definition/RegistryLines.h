// The registry section's instruction lines: "DELETEKEY:", "CREATEKEY:", "DELETEVALUE:" and
// "SETKEYVALUE:" with their tags, each key path optionally led by a view prefix ("[64BIT]",
// "[32BIT]"). Malformed lines make no record; they never refuse the definition.
#pragma once

#include "definition/KeyLine.h"
#include "definition/UninstallDefinition.h"

namespace qoz {

// Adds the records of every instruction keyword the line contains. False when a list is full
// or the "<LINENUM>" number is out of range, which refuses the definition.
[[nodiscard]] bool ApplyRegistryLine(const KeyLine& line, UninstallDefinition& definition);

// Splits the view prefix off a trimmed key path: "[64BIT]" gives view 64, then "[32BIT]" gives
// view 32; the rest is trimmed again after each prefix.
KeyInstruction KeyPathWithView(std::u16string keyPath);

}  // namespace qoz
