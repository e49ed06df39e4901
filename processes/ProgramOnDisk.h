// Finding the program of a command line on disk. The text splitter guesses where an unquoted
// program path ends from the dots of file extensions, and a dot in a folder name
// ("C:\Users\J. Doe\...", "C:\Program Files\App v1.2 (x64)\tool.exe") misleads it. Here the
// guess is checked against the disk: when it names no file, the longest part of the line up
// to a blank that names an existing file (as written, or with ".exe") is the program instead.
#pragma once

#include <string>
#include <string_view>

#include "base/SplitCommandLine.h"
#include "platform/Port.h"

namespace qoz {

// Whether `path` names an existing file (not a folder).
bool IsExistingFile(Port& port, const std::u16string& path);

// The command line split as SplitCommandLine does, with the program path checked on disk as
// above. A quoted line, or one in which no part names a file, stays as the splitter reads it.
// `found` (when given) tells whether the program path names an existing file.
SplitCommand SplitProgramOnDisk(Port& port, std::u16string_view line, bool* found = nullptr);

}  // namespace qoz
