// The ACL tool's run: one command line, parsed whole before anything is touched, then the
// actions in their fixed order (the writing actions in one pass over the objects, the reset
// of the objects below, the listing), with the exit code that tells the caller the outcome.
//
// This tool handles files, registry keys (the 64-bit view, or the 32-bit one with our own
// option "-view 32") and services; the printer, share and WMI types, -actn restore and
// domain, -dom and the "tab" listing are refused as bad command lines (exit code 3).
#pragma once

#include <string>
#include <vector>

#include "tools/acltool/AclToolPort.h"

namespace qoz::acltool {

struct ToolRun {
  int exitCode = 0;
  std::u16string out;  // what goes to standard output, lines ending in "\n"
  std::u16string err;  // what goes to standard error
};

// Runs the tool with the arguments (without the program name).
ToolRun RunAclTool(AclToolPort& port, const std::vector<std::u16string>& arguments);

// The same for a whole command line, split as the C runtime splits it.
ToolRun RunAclToolCommandLine(AclToolPort& port, const std::u16string& commandLine);

}  // namespace qoz::acltool
