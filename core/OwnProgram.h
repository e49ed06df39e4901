// The running executable's own folder, base name and file version, and the argument text
// of its command line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/System.h"

namespace qoz {

struct OwnProgram {
  std::u16string OwnFolder;           // no trailing backslash
  std::u16string OwnBaseName;         // file name without ".exe"
  std::uint16_t OwnVersionMajor = 0;  // from the version resource, or the built-in numbers
  std::uint16_t OwnVersionMinor = 0;
};

// Fills `own` from the module path and the version resource; always produces a folder and
// a name (falling back to the runtime's program path) and a version (falling back to the
// numbers built into the program).
void GetOwnPathAndVersion(port::System& system, OwnProgram& own);

// The argument part of the command line, not trimmed. A line that starts with the bare
// program name ("qozun C:\x\qozun.dat") is read as if it named "qozun.exe".
std::u16string GetCommandArguments(port::System& system, OwnProgram& own);

}  // namespace qoz
