// Dividing a command line into the program and its arguments, the way the launcher and the
// start-up read command lines: a quoted program path, or an unquoted one whose end is found
// from the dots of file extensions, so that blanks in folder names need no quotes.
#pragma once

#include <string>
#include <string_view>

namespace qoz {

struct SplitCommand {
  bool ok = false;             // false for a quoted line without its closing quote
  std::u16string folder;       // the program's folder without a trailing backslash; may be empty
  std::u16string fileName;     // the text after the program path's last backslash
  std::u16string programPath;  // the program as written, without its quotes
  std::u16string arguments;    // the trimmed rest of the line
};

SplitCommand SplitCommandLine(std::u16string_view line);

}  // namespace qoz
