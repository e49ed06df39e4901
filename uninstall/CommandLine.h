// The uninstaller's command line: the path of the definition file, then optional switches.
// Every switch test is a "contains" test on the upper-cased argument text (without the argument
// of "/JOURNAL:", base/SwitchText.h), and a recognised switch stays in the text, so a switch
// glued to the path still counts.
#pragma once

#include <cstdint>
#include <string>

#include "core/RunContext.h"

namespace qoz {

// Sets the definition file's path and the switches' flags in run.question from
// run.CommandArguments. The path is the text before the first of the path switches that
// follows a blank, trimmed, or the whole text when there is none; it is not unquoted. Flags
// are only set, never cleared.
void ParseCommandLine(RunContext& run);

// The journal's switches, which are not the definition's: "/JOURNAL:<file>" writes the run's
// journal of changes to the file (up to the next " /", trimmed, quotes taken off), "/DRYRUN"
// previews the run without changing anything (and makes it automatic).
struct JournalSwitches {
  std::u16string file;  // empty without "/JOURNAL:"
  bool preview = false;
};
JournalSwitches JournalSwitchesFromCommandLine(const std::u16string& commandArguments);

// Whether the argument text holds "/LANGFORCE:" (any case).
bool CommandLineForcesLanguage(const std::u16string& commandArguments);

// The language name after "/LANGFORCE:", in its own letter case: up to the next "/" and
// trimmed, or, when no "/" follows, the rest of the text as it stands. Empty without the
// switch.
std::u16string ForcedLanguageFromCommandLine(const std::u16string& commandArguments);

// Whether the argument text asks for the command-line help ("/?" or "/HELP", any case).
bool WantsCommandLineHelp(const std::u16string& commandArguments);

// The help's text, always in English.
std::u16string CommandLineHelpText(std::uint16_t versionMajor, std::uint16_t versionMinor,
                                   const std::u16string& programName);

// Shows the help in the system's message box, system-modal, for this program's version and
// the definition's program. The caller ends the run afterwards.
void ShowCommandLineHelp(RunContext& run);

}  // namespace qoz
