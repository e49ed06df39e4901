/*
 * Runs the definition reader's three stages on lines held in memory, stopping at the first stage
 * that fails and recording its refusal. Classifying lines can fail as unreadable, finding sections
 * as missing, and parsing as incomplete.
 */
#include "tests/support/ParseLines.h"

#include "definition/DefinitionFileLines.h"
#include "definition/ParseDefinition.h"

namespace qoz::testing {

ParsedLines ParseLines(const std::vector<std::u16string>& lines, RandomFraction random) {
  ParsedLines out;
  for (const auto& line : lines) {
    if (!AddDefinitionFileLine(out.reading, out.definition, line)) {
      out.refusal = DefinitionRefusal::kUnreadable;
      return out;
    }
  }
  out.reading.Sections = LocateDefinitionSections(out.reading.DefinitionLines);
  const SectionMarkers& info = out.reading.Sections.ProgramInfo;
  // A marker of 0 means the program information section's start or end was not found.
  if (info.Start == 0 || info.End == 0) {
    out.refusal = DefinitionRefusal::kSectionsMissing;
    return out;
  }
  if (!ParseDefinitionLines(out.reading, out.definition, random))
    out.refusal = DefinitionRefusal::kIncomplete;
  return out;
}

}  // namespace qoz::testing
