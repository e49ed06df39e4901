#include "definition/ParseDefinition.h"

#include "definition/ProgramInfoKeys.h"
#include "definition/ProgramLines.h"
#include "definition/RegistryLines.h"

namespace qoz {
namespace {

// The lines of a section that has a start marker, as KeyLines, handed to `apply` in order;
// stops at the first line `apply` refuses.
template <class Apply>
bool ForEachSectionLine(const DefinitionReading& reading, const SectionMarkers& section,
                        Apply apply) {
  if (!section.HasStart()) return true;
  for (std::size_t n = section.FirstLine(); n <= section.LastLine(); ++n)
    if (!apply(KeyLine(reading.Line(n)))) return false;
  return true;
}

// Everything the lines set, back to its value before any line is read; the file's entries and
// encoding stay.
void ResetParsedFields(UninstallDefinition& d) {
  UninstallDefinition fresh;
  fresh.FileEntries = std::move(d.FileEntries);
  fresh.KeepEntries = std::move(d.KeepEntries);
  fresh.DefinitionEncoding = d.DefinitionEncoding;
  d = std::move(fresh);
}

}  // namespace

bool ParseDefinitionLines(const DefinitionReading& reading, UninstallDefinition& d,
                          const RandomFraction& random) {
  const DefinitionSections& sections = reading.Sections;
  ResetParsedFields(d);

  if (!ForEachSectionLine(reading, sections.ProgramInfo,
                          [&](const KeyLine& line) { return ApplyProgramInfoLine(line, d); }))
    return false;
  if (d.FileEntries.empty()) return false;

  if (!ForEachSectionLine(reading, sections.Registry,
                          [&](const KeyLine& line) { return ApplyRegistryLine(line, d); }))
    return false;

  if (!ParseMiscellaneousSection(reading, d, random)) return false;
  if (d.LanguageName.empty() && d.LanguageNumber > 0)
    d.LanguageName = LanguageNameOfNumber(d.LanguageNumber);

  const bool programsRead =
      ForEachSectionLine(reading, sections.RunPrograms, [&](const KeyLine& line) {
        if (line.Trimmed().empty()) return true;
        if (d.RunProgramItems.size() >= kMaxRunProgramItems) return false;
        d.RunProgramItems.push_back(ParseProgramLine(line));
        return true;
      });
  if (!programsRead) return false;

  return ForEachSectionLine(reading, sections.ProgramFolders, [&](const KeyLine& line) {
    if (line.Trimmed().empty()) return true;
    if (d.ProgramFoldersToRemove.size() >= kMaxProgramFolders) return false;
    d.ProgramFoldersToRemove.push_back(line.Trimmed());
    return true;
  });
}

}  // namespace qoz
