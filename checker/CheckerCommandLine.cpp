/*
 * Reads qozcheck's arguments, supplies its help and usage-error text, and turns one check into
 * printed text and an exit code. ParseCheckerArguments stops at the first bad argument. RunCheck
 * hands the Windows path to CheckDefinition and labels the output with the name the user typed.
 */
#include "checker/CheckerCommandLine.h"

#include "base/Text.h"
#include "checker/CheckDefinition.h"
#include "checker/FindingsOutput.h"

namespace qoz::checker {

// Arguments are read left to right. Help flags set `help` and parsing goes on. "--at" takes the
// next argument, any other argument starting with "--" is an error, and a second file name is an
// error. For example, {"--json", "a.dat", "b.dat"} yields "one definition file at a time". A
// single-dash argument other than "-h" is taken as a file name.
CheckerArguments ParseCheckerArguments(const std::vector<std::u16string>& arguments) {
  CheckerArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    if (argument == u"--help" || argument == u"-h" || argument == u"/?") {
      parsed.help = true;
    } else if (argument == u"--json") {
      parsed.json = true;
    } else if (argument == u"--at") {
      // "--at" given last has no path to take. For example, {"a.dat", "--at"} returns the error at
      // once.
      if (i + 1 == arguments.size()) {
        parsed.error = u"--at needs the Windows path of the definition file";
        return parsed;
      }
      parsed.windowsPath = arguments[++i];
    } else if (StartsWith(argument, u"--")) {
      parsed.error = u"unknown option " + argument;
      return parsed;
    } else if (!parsed.file.empty()) {
      parsed.error = u"one definition file at a time";
      return parsed;
    } else {
      parsed.file = argument;
    }
  }
  // A missing file name counts as an error only when help was not asked for.
  if (!parsed.help && parsed.file.empty()) parsed.error = u"no definition file named";
  return parsed;
}

std::string CheckerHelpText() {
  return "usage: qozcheck [--json] [--at <Windows path>] <definition file>\n"
         "\n"
         "Reads a definition file (qozun.dat) as the uninstaller reads it and reports, with\n"
         "line numbers, what the uninstaller would refuse, the lines it would pass over or\n"
         "misread, the limits reached, and the entries that ask for dangerous deletions\n"
         "(patterns and recursive entries outside the program's own folders, protected\n"
         "folders, shared registry keys, conditions that never hold).\n"
         "\n"
         "  --json   print the findings as JSON: {\"findings\": [{line, severity, code,\n"
         "           message, text}, ...], \"summary\": {...}}\n"
         "  --at     (Linux build) the Windows path at which the simulated machine holds the\n"
         "           file; by default C:\\Program Files\\<program name>\\qozun.dat\n"
         "  --help   this text\n"
         "\n"
         "The Windows build checks against the machine it runs on (its protected folders);\n"
         "the program folder is the definition file's folder, as in an uninstall.\n"
         "\n"
         "Exit codes: 0 clean, 1 warnings only, 2 errors, an unreadable file or bad arguments.\n";
}

// Nothing goes to standard output; the error and a usage line go to the error stream, with the
// errors exit code.
CheckerOutput ArgumentError(const std::u16string& error) {
  return {"",
          "qozcheck: " + ToUtf8(error) + "\n" +
              "usage: qozcheck [--json] [--at <Windows path>] <definition file>\n",
          kExitErrors};
}

CheckerOutput RunCheck(Port& machine, const std::u16string& windowsPath,
                       const std::u16string& fileName, bool json) {
  // The check uses windowsPath; fileName only labels the text or JSON output.
  const std::vector<Finding> findings = CheckDefinition(machine, windowsPath);
  CheckerOutput output;
  output.out = json ? FindingsAsJson(fileName, findings) : FindingsAsText(fileName, findings);
  // The exit code is derived from the findings alone.
  output.exitCode = ExitCodeOf(findings);
  return output;
}

}  // namespace qoz::checker
