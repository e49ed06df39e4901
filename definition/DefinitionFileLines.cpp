#include "definition/DefinitionFileLines.h"

#include "base/Text.h"

namespace qoz {
namespace {

// A files-section line: a "KEEP:" path when the line begins with "KEEP:" in its first column
// and in upper case, else a file entry; a folder entry (ending in "\") covers all its files.
bool AddFilesSectionLine(UninstallDefinition& definition, const std::u16string& line,
                         std::u16string trimmed) {
  if (StartsWith(line, u"KEEP:")) {
    definition.KeepEntries.push_back(Trim(std::u16string_view(line).substr(5)));
    return true;
  }
  if (definition.FileEntries.size() >= kMaxFileEntries) return false;
  if (trimmed.back() == u'\\') trimmed += u"*.*";
  definition.FileEntries.push_back(std::move(trimmed));
  return true;
}

}  // namespace

bool AddDefinitionFileLine(DefinitionReading& reading, UninstallDefinition& definition,
                           std::u16string line) {
  std::u16string trimmed = Trim(line);
  // Both section markers hold a "<", which upper-casing never makes: a line without one (every
  // file entry) is not upper-cased at all.
  const std::u16string upper =
      trimmed.find(u'<') == std::u16string::npos ? std::u16string() : UpperCase(trimmed);
  const bool opensFiles = Contains(upper, u"<UNINSTALLFILES>");
  if (opensFiles) reading.InFilesSection = true;
  if (Contains(upper, u"</UNINSTALLFILES>")) reading.InFilesSection = false;

  if (reading.InFilesSection && !opensFiles) {
    if (trimmed.empty()) return true;
    return AddFilesSectionLine(definition, line, std::move(trimmed));
  }
  if (reading.DefinitionLines.size() >= kMaxDefinitionLines) return false;
  reading.DefinitionLines.push_back(std::move(line));
  return true;
}

}  // namespace qoz
