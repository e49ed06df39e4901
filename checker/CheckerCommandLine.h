// qozcheck's command line, its help, and one run of the checker over a machine's port. The
// entry points (the native one over a simulated machine, the Windows one over the real port)
// find the file and write what comes back.
#pragma once

#include <string>
#include <vector>

#include "platform/Port.h"

namespace qoz::checker {

struct CheckerArguments {
  bool help = false;
  bool json = false;           // "--json"
  std::u16string file;         // the definition file as the user named it
  std::u16string windowsPath;  // "--at": where the simulated machine holds the file
  std::u16string error;        // what is wrong with the arguments, empty when nothing
};

// Reads the arguments after the program's name.
CheckerArguments ParseCheckerArguments(const std::vector<std::u16string>& arguments);

// The text of "--help".
std::string CheckerHelpText();

// What a run prints and its exit code.
struct CheckerOutput {
  std::string out;
  std::string err;
  int exitCode = 0;
};

// The usage error for bad arguments (exit code 2).
CheckerOutput ArgumentError(const std::u16string& error);

// Checks the definition at `windowsPath` on the machine and prints the findings under the name
// the user gave.
CheckerOutput RunCheck(Port& machine, const std::u16string& windowsPath,
                       const std::u16string& fileName, bool json);

}  // namespace qoz::checker
