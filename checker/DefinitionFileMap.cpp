/*
 * Reads the definition file through the run's file layer and passes each line to
 * AddDefinitionFileLine, as the reader does. MapLine compares the sizes of the definition-line,
 * file-entry and "KEEP:" lists before and after each line to learn what that line added, and
 * records its 1-based file line. Reading stops at the first line beyond a limit; a file error
 * marks the map unreadable.
 */
#include "checker/DefinitionFileMap.h"

#include "base/Text.h"
#include "core/RunContext.h"
#include "definition/DefinitionFileLines.h"
#include "files/FileError.h"
#include "files/TextFiles.h"

namespace qoz::checker {
namespace {

// Sorts one line as the reader does and notes where it went. False at the first line beyond
// a limit.
bool MapLine(DefinitionFileMap& map, std::u16string text) {
  // The line is stored before it is sorted, so a refused line is still in `lines` and overflowLine
  // can index it.
  const std::size_t lineNumber = map.lines.size() + 1;
  map.lines.push_back(text);
  const std::size_t definitionLines = map.reading.DefinitionLines.size();
  const std::size_t fileEntries = map.entries.FileEntries.size();
  const std::size_t keepEntries = map.entries.KeepEntries.size();
  const bool wasInFiles = map.reading.InFilesSection;

  if (!AddDefinitionFileLine(map.reading, map.entries, std::move(text))) {
    map.overflowLine = lineNumber;
    // When the files section is open and definition lines are still under their limit, the refusal
    // came from the file-entry limit; otherwise it came from the definition-line limit.
    map.overflowIsEntry =
        map.reading.InFilesSection && map.reading.DefinitionLines.size() < kMaxDefinitionLines;
    return false;
  }
  if (map.reading.DefinitionLines.size() > definitionLines)
    map.definitionLineAt.push_back(lineNumber);
  if (map.entries.FileEntries.size() > fileEntries) map.fileEntryAt.push_back(lineNumber);
  if (map.entries.KeepEntries.size() > keepEntries) map.keepEntryAt.push_back(lineNumber);
  // Set on the line that opens a files section and reset on any line outside it, so after the last
  // line it is non-zero only when the section is still open.
  if (map.reading.InFilesSection && !wasInFiles) map.unclosedFilesSectionAt = lineNumber;
  if (!map.reading.InFilesSection) map.unclosedFilesSectionAt = 0;
  return true;
}

}  // namespace

DefinitionFileMap MapDefinitionFile(RunContext& run) {
  DefinitionFileMap map;
  // The file number is closed after the try, so it is closed whether reading ended normally, at a
  // limit, or on a file error.
  const int number = FreeFileNumber(run);
  try {
    OpenForInput(run, run.question.UninstallSettingsFile, number);
    // The line that reports nothing more to follow is still mapped before the loop ends.
    for (bool more = true; more;) {
      LineRead line = ReadLine(run, number);
      more = line.moreFollows;
      if (!MapLine(map, std::move(line.text))) break;
    }
    // A map that stopped at a limit still counts as readable; overflowLine tells it apart.
    map.readable = true;
  } catch (const FileError&) {
    map.readable = false;
  }
  CloseFile(run, number);
  return map;
}

}  // namespace qoz::checker
