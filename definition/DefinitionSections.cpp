/*
 * Scans the definition lines once for the ten section markers. For each marker it records the
 * number of the last line that contains it.
 */
#include "definition/DefinitionSections.h"

#include <array>
#include <string_view>

#include "base/Text.h"

namespace qoz {

DefinitionSections LocateDefinitionSections(const std::vector<std::u16string>& lines) {
  DefinitionSections sections;
  struct Marker {
    std::u16string_view text;
    std::size_t* line;
  };
  // Each marker points at the field it sets, so one loop fills all ten.
  const std::array<Marker, 10> markers = {{
      {u"<PROGRAMINFO>", &sections.ProgramInfo.Start},
      {u"</PROGRAMINFO>", &sections.ProgramInfo.End},
      {u"<REGISTRY>", &sections.Registry.Start},
      {u"</REGISTRY>", &sections.Registry.End},
      {u"<MISCELLANEOUS>", &sections.Miscellaneous.Start},
      {u"</MISCELLANEOUS>", &sections.Miscellaneous.End},
      {u"<REMOVEPROGRAMFOLDERS>", &sections.ProgramFolders.Start},
      {u"</REMOVEPROGRAMFOLDERS>", &sections.ProgramFolders.End},
      {u"<RUNPROGRAMS>", &sections.RunPrograms.Start},
      {u"</RUNPROGRAMS>", &sections.RunPrograms.End},
  }};
  // Numbering starts at 1 so that 0 stays free for "not found"; line n is at index n - 1.
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    // Every marker holds a "<", which upper-casing never makes.
    if (lines[n - 1].find(u'<') == std::u16string::npos) continue;
    const std::u16string upper = UpperCase(Trim(lines[n - 1]));
    for (const Marker& marker : markers)
      if (Contains(upper, marker.text)) *marker.line = n;
  }
  return sections;
}

}  // namespace qoz
