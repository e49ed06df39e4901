// The definition lines and the sections among them. Every line outside the files section is a
// definition line; a section is the run of definition lines strictly between its start and end
// marker lines. A marker line is any line whose trimmed, upper-cased text contains the marker,
// and when several lines do, the last one counts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qoz {

// A section's marker lines, numbered from 1 among the definition lines; 0 when not found.
struct SectionMarkers {
  std::size_t Start = 0;
  std::size_t End = 0;

  bool HasStart() const { return Start != 0; }
  // The numbers of the section's first and last lines; empty (first > last) when the end
  // marker is missing or does not stand after the start marker.
  std::size_t FirstLine() const { return Start + 1; }
  std::size_t LastLine() const { return End > Start ? End - 1 : Start; }
};

struct DefinitionSections {
  SectionMarkers ProgramInfo;     // "<PROGRAMINFO>" ... "</PROGRAMINFO>"
  SectionMarkers Registry;        // "<REGISTRY>" ... "</REGISTRY>"
  SectionMarkers Miscellaneous;   // "<MISCELLANEOUS>" ... "</MISCELLANEOUS>"
  SectionMarkers ProgramFolders;  // "<REMOVEPROGRAMFOLDERS>" ... "</REMOVEPROGRAMFOLDERS>"
  SectionMarkers RunPrograms;     // "<RUNPROGRAMS>" ... "</RUNPROGRAMS>"
};

// The reader's working state, from reading the file until the definition lines are released.
struct DefinitionReading {
  std::vector<std::u16string> DefinitionLines;  // as read, untrimmed; line n is [n - 1]
  DefinitionSections Sections;
  bool InFilesSection = false;  // between "<UNINSTALLFILES>" and "</UNINSTALLFILES>"

  // Definition line n (from 1).
  const std::u16string& Line(std::size_t n) const { return DefinitionLines[n - 1]; }
};

// Finds the ten marker lines among the definition lines; the last line with a marker counts.
DefinitionSections LocateDefinitionSections(const std::vector<std::u16string>& lines);

}  // namespace qoz
