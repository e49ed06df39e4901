// Checking a definition file as the uninstaller reads it, on the machine of the port: the
// uninstaller's own reader decides whether the file is refused, and the checks say where and
// why, which lines it passes over or misreads, and which entries ask for dangerous deletions.
#pragma once

#include <string>
#include <vector>

#include "checker/Finding.h"
#include "platform/Port.h"

namespace qoz::checker {

// The findings about the definition file at `path`, a full Windows path on the machine. The
// program folder is the file's folder, as in an uninstall. The file is left as it was found.
std::vector<Finding> CheckDefinition(Port& machine, const std::u16string& path);

// The program's name ("NAME:") of the definition at `path`, trimmed; empty when the reader
// refuses the file.
std::u16string ProgramNameOf(Port& machine, const std::u16string& path);

}  // namespace qoz::checker
