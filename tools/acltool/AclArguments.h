// The ACL tool's command line: dividing it into arguments as the Microsoft C runtime does,
// and reading the arguments into an AclRequest. Both are pure: nothing here touches the
// machine, so a line that does not parse changes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/acltool/AclRequest.h"

namespace qoz::acltool {

// The arguments of a whole command line (program name first, then the arguments), split as
// CommandLineToArgvW and the C runtime split it: blanks and tabs divide outside quotes;
// 2n backslashes before a quote give n and the quote toggles quoting; 2n+1 give n and a
// literal quote; "" inside quotes gives a literal quote. The program name is taken up to
// its closing quote (or the first blank) with no escapes. The program name is not returned.
std::vector<std::u16string> SplitArguments(std::u16string_view commandLine);

struct ParseOutcome {
  int exitCode = 0;  // 0: parsed; 1: help asked for; 3: a bad command line
  AclRequest request;
  std::vector<std::u16string> errors;    // why the line was refused
  std::vector<std::u16string> warnings;  // printed, but the line is accepted
  std::vector<std::u16string> messages;  // the help text, the hint for an empty line
};

// Reads the arguments (without the program name). Option names and keyword values are
// compared without regard to case.
ParseOutcome ParseArguments(const std::vector<std::u16string>& arguments);

}  // namespace qoz::acltool
