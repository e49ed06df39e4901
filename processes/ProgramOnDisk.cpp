#include "processes/ProgramOnDisk.h"

#include "base/Text.h"

namespace qoz {
namespace {

// Whether the last name of the path has an extension.
bool HasExtension(const std::u16string& path) {
  const std::size_t dot = path.rfind(u'.');
  return dot != std::u16string::npos && path.find(u'\\', dot) == std::u16string::npos;
}

}  // namespace

bool IsExistingFile(Port& port, const std::u16string& path) {
  if (path.empty()) return false;
  const auto attributes = port.files.GetFileAttributesW(path);
  return attributes.ok() && (attributes.value & port::kFileAttributeDirectory) == 0;
}

SplitCommand SplitProgramOnDisk(Port& port, std::u16string_view line, bool* found) {
  SplitCommand split = SplitCommandLine(line);
  const bool quoted = !line.empty() && line.front() == u'"';
  bool exists = split.ok && IsExistingFile(port, split.programPath);
  if (split.ok && !quoted && !exists) {
    // The longest text up to a blank (or the whole line) that names a file.
    std::size_t end = line.size();
    while (end != 0 && end != std::u16string_view::npos) {
      const std::u16string candidate(line.substr(0, end));
      const bool named = IsExistingFile(port, candidate) ||
                         (!HasExtension(candidate) && IsExistingFile(port, candidate + u".exe"));
      if (named) {
        split = SplitCommandLine(u"\"" + candidate + u"\"" + std::u16string(line.substr(end)));
        exists = true;
        break;
      }
      end = line.rfind(u' ', end - 1);
    }
  }
  if (found != nullptr) *found = exists;
  return split;
}

}  // namespace qoz
