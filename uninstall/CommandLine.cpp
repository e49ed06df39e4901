/*
 * Reads the uninstaller's argument text with plain substring searches. ParseCommandLine cuts off
 * the definition path and sets the run's switch flags, while the journal, language and help
 * helpers each search the raw text again on their own. Positions are found in an upper-cased copy
 * and used to cut the original text, so paths and names keep their own letter case.
 * ShowCommandLineHelp only shows the text that CommandLineHelpText builds.
 */
#include "uninstall/CommandLine.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/SwitchText.h"
#include "base/Text.h"
#include "ui/MessageBox.h"

namespace qoz {
namespace {

// The switches whose blank ends the definition file's path.
constexpr std::u16string_view kPathSwitches =
    u"/AUTO,/SILENT,/VERYSILENT,/QUIET,/NR,/LOG,/PP,/?,/HELP,/NS,/PR,/RB1,/RB2,/LANGFORCE,"
    u"/JOURNAL:,/DRYRUN";

constexpr std::u16string_view kLanguageSwitch = u"/LANGFORCE:";
constexpr std::u16string_view kDryRunSwitch = u"/DRYRUN";

// Always yields at least one part: an empty list gives one empty part, and "a,,b" gives an empty
// middle part. The views point into the characters of `list`.
std::vector<std::u16string_view> SplitAtCommas(std::u16string_view list) {
  std::vector<std::u16string_view> parts;
  for (;;) {
    const auto comma = list.find(u',');
    parts.push_back(list.substr(0, comma));
    if (comma == std::u16string_view::npos) return parts;
    list.remove_prefix(comma + 1);
  }
}

// Where the path ends: the first blank before a path switch, or npos.
std::size_t PathEnd(const std::u16string& upperArguments) {
  std::size_t end = std::u16string::npos;
  for (const std::u16string_view name : SplitAtCommas(kPathSwitches)) {
    const std::u16string blankThenSwitch = u" " + std::u16string(name);
    // npos is the largest size_t, so min keeps the earliest match. For "C:\x.def /AUTO /NS", the
    // matches are at 8 and 14, so the result is 8, the blank before /AUTO.
    end = std::min(end, upperArguments.find(blankThenSwitch));
  }
  return end;
}

void SetWhenPresent(const std::u16string& upperArguments, std::u16string_view name, Flag16& flag) {
  if (Contains(upperArguments, name)) flag = kFlagTrue;
}

std::u16string DecimalText(unsigned number) { return FromUtf8(std::to_string(number)); }

constexpr char16_t kHelpTitle[] = u"Uninstaller Command-Line Help";

}  // namespace

void ParseCommandLine(RunContext& run) {
  const std::u16string& arguments = run.CommandArguments;
  const std::u16string upper = UpperCase(arguments);
  UninstQuestion& q = run.question;

  // With no path switch, PathEnd gives npos and substr takes the whole text.
  q.UninstallSettingsFile = Trim(std::u16string_view(arguments).substr(0, PathEnd(upper)));

  const std::u16string switches = SwitchTestText(arguments);
  // Any of the four automatic switches sets the same flag.
  for (const std::u16string_view automatic : {u"/AUTO", u"/SILENT", u"/VERYSILENT", u"/QUIET"})
    SetWhenPresent(switches, automatic, q.AutoUninstallMode);
  SetWhenPresent(switches, kDryRunSwitch, q.AutoUninstallMode);  // a preview asks nothing
  SetWhenPresent(switches, u"/NS", q.NOSYSRESTMODE);
  SetWhenPresent(switches, u"/PR", q.PROMPTREMAINING);
  SetWhenPresent(switches, u"/NR", q.NOREGISTRYPROCESS);
  SetWhenPresent(switches, u"/RB1", q.AUTOFORCEREBOOTONE);
  SetWhenPresent(switches, u"/RB2", q.AUTOFORCEREBOOTTWO);
}

JournalSwitches JournalSwitchesFromCommandLine(const std::u16string& commandArguments) {
  JournalSwitches switches;
  const std::u16string upper = UpperCase(commandArguments);  // same length: positions carry over
  switches.preview = Contains(SwitchTestText(commandArguments), kDryRunSwitch);
  const auto at = upper.find(kJournalSwitch);
  if (at == std::u16string::npos) return switches;
  const auto start = at + kJournalSwitch.size();
  // Without a following " /", end is npos, and substr then takes the rest of the text after the
  // colon.
  const auto end = upper.find(u" /", start);
  std::u16string path = Trim(std::u16string_view(commandArguments).substr(start, end - start));
  // Example: /JOURNAL: "C:\j.txt" /AUTO gives "C:\j.txt" after the trim, then C:\j.txt once both
  // quotes are dropped.
  if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"')
    path = Trim(std::u16string_view(path).substr(1, path.size() - 2));
  switches.file = path;
  return switches;
}

bool CommandLineForcesLanguage(const std::u16string& commandArguments) {
  // The switch counts when present anywhere in the switch text, even with nothing after the colon.
  return Contains(SwitchTestText(commandArguments), kLanguageSwitch);
}

std::u16string ForcedLanguageFromCommandLine(const std::u16string& commandArguments) {
  const std::u16string arguments = Trim(commandArguments);
  const std::u16string upper = UpperCase(arguments);  // same length: positions carry over
  const auto at = upper.find(kLanguageSwitch);
  if (at == std::u16string::npos) return {};
  const auto nameStart = at + kLanguageSwitch.size();
  // Searching from at + 1 skips the switch's own slash. For "/LANGFORCE:english /AUTO" the name is
  // "english", trimmed of the blank before /AUTO.
  const auto nextSlash = upper.find(u'/', at + 1);
  // The whole text was trimmed first, so this rest has no trailing blanks, but blanks right after
  // the colon stay.
  if (nextSlash == std::u16string::npos) return arguments.substr(nameStart);
  return Trim(std::u16string_view(arguments).substr(nameStart, nextSlash - nameStart));
}

bool WantsCommandLineHelp(const std::u16string& commandArguments) {
  const std::u16string upper = SwitchTestText(commandArguments);
  return Contains(upper, u"/?") || Contains(upper, u"/HELP");
}

std::u16string CommandLineHelpText(std::uint16_t versionMajor, std::uint16_t versionMinor,
                                   const std::u16string& programName) {
  constexpr char16_t kNewLine[] = u"\r\n";
  std::u16string text = u"This uninstaller was created with QOZ Setup ";
  // Versions 3 and 12 read "3.12"; the minor number is not padded.
  text += DecimalText(versionMajor) + u"." + DecimalText(versionMinor);
  text += u" and is used to uninstall " + programName + u" and any related updates.";
  text += std::u16string(kNewLine) + kNewLine;
  text += u"Command-line switches:";
  text += std::u16string(kNewLine) + kNewLine;
  const char16_t* const switchLines[] = {
      u"/SILENT, /QUIET, or /AUTO - Perform silent auto-uninstall with auto-restore of system "
      u"files, auto-leaving of remaining files, and no reboots. If used, must be first switch.",
      u"/NS - Only allowed for silent/auto uninstalls - specifies to not auto-restore system "
      u"files that may have been replaced during install",
      u"/PR - Only allowed for silent/auto uninstalls - specifies to force a prompt asking "
      u"whether to remove any remaining files",
      u"/RB2 - Only allowed for silent/auto uninstalls - specifies to auto-reboot if a reboot is "
      u"absolutely required",
      u"/RB1 - Only allowed for silent/auto uninstalls - specifies to auto-reboot if a reboot is "
      u"even potentially required",
      u"/NR - Do not process any registry instructions",
      u"/LANGFORCE:languagename - Specifies a language to use for display if available/able "
      u"(i.e. /LANGFORCE:english)",
  };
  // Lines are joined by CR LF, with none after the last line.
  for (std::size_t i = 0; i < std::size(switchLines); ++i) {
    if (i > 0) text += kNewLine;
    text += switchLines[i];
  }
  return text;
}

void ShowCommandLineHelp(RunContext& run) {
  const std::u16string text = CommandLineHelpText(run.own.OwnVersionMajor, run.own.OwnVersionMinor,
                                                  run.definition.ProgramName);
  // System-modal, with neither owner nor icon.
  (void)ShowMessageBox(run, text, port::kMbOk, kHelpTitle, u"", 0, 1);
}

}  // namespace qoz
