/*
 * Loads and parses the definition in stages that share run.definitionReading and run.definition.
 * Reading fills the lines and entry lists, section finding marks ranges in those lines, parsing
 * fills the definition, and freeing drops the lines.
 */
#include "uninstall/DefinitionReader.h"

#include "core/RandomDraw.h"
#include "core/RunContext.h"
#include "definition/DefinitionFileLines.h"
#include "definition/ParseDefinition.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"
#include "uninstall/DefinitionRefusal.h"

namespace qoz {

void ReadDefinitionFile(RunContext& run) {
  const std::u16string& path = run.question.UninstallSettingsFile;
  (void)SetAttributes(run, path, 0);  // a hidden, read-only definition is still read

  DefinitionReading& reading = run.definitionReading;
  UninstallDefinition& definition = run.definition;
  // Resetting first makes a second call start empty instead of adding to earlier lines and
  // entries.
  reading = DefinitionReading();
  definition.FileEntries.clear();
  definition.KeepEntries.clear();

  bool fits = true;
  std::uint32_t encoding = 0;
  try {
    CloseFile(run, -1);
    const int number = FreeFileNumber(run);
    encoding = OpenForInput(run, path, number).encoding;
    // Stops after the last line or at the first line that does not fit; a line that does not fit
    // makes the file count as unreadable.
    for (bool more = true; more && fits;) {
      LineRead line = ReadLine(run, number);
      more = line.moreFollows;
      fits = AddDefinitionFileLine(reading, definition, std::move(line.text));
    }
    CloseFile(run, number);
  } catch (const FileError&) {
    // Any file error, from opening through closing, counts as an unreadable file.
    fits = false;
  }
  if (!fits) RefuseDefinition(run, DefinitionRefusal::kUnreadable);

  // The "KEEP:" lines are what every deletion by name or pattern leaves alone.
  run.files.KeepEntries.Clear();
  for (const std::u16string& kept : definition.KeepEntries) run.files.KeepEntries.Add(kept);

  definition.DefinitionEncoding = static_cast<std::int32_t>(encoding);
  run.files.DefaultWriteCodePage = encoding;
}

void FindDefinitionSections(RunContext& run) {
  DefinitionReading& reading = run.definitionReading;
  reading.Sections = LocateDefinitionSections(reading.DefinitionLines);
  const SectionMarkers& info = reading.Sections.ProgramInfo;
  if (info.Start == 0 || info.End == 0) RefuseDefinition(run, DefinitionRefusal::kSectionsMissing);
}

void ParseDefinition(RunContext& run) {
  run.RebootState = 0;
  const RandomFraction random = [&run] { return DrawRandomFraction(run.port.system); };
  if (!ParseDefinitionLines(run.definitionReading, run.definition, random))
    RefuseDefinition(run, DefinitionRefusal::kIncomplete);
}

void FreeDefinitionLines(RunContext& run) {
  run.definitionReading.DefinitionLines.clear();
  // clear keeps the capacity; shrink_to_fit asks to give it back as well.
  run.definitionReading.DefinitionLines.shrink_to_fit();
}

}  // namespace qoz
