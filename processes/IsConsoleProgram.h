// Whether a program runs in a console window of its own: a console program, an MS-DOS program
// or a batch file, as the shell's executable-type test reports it.
#pragma once

#include <string>

#include "platform/Port.h"

namespace qoz {

// SHGetFileInfoW's SHGFI_EXETYPE: "PE" or "MZ" in the low word with no Windows version in the
// high word. A windowed program, a file that is no program and a failure are false.
bool IsConsoleProgram(Port& port, const std::u16string& path);

}  // namespace qoz
