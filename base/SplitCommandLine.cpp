// The splitter. An unquoted program path ends at the first blank after a dot that is not
// followed, before that blank, by another dot or by a folder separator that leads on to a
// further dot: "C:\Program Files\My.App\prog.exe /s" ends after "prog.exe"; "C:\a.b\prog x"
// after "prog". A line without dots is a program path as a whole, blanks included.
#include "base/SplitCommandLine.h"

#include "base/Text.h"

namespace qoz {
namespace {

constexpr auto npos = std::u16string_view::npos;

std::u16string_view WithoutFinalQuote(std::u16string_view line) {
  if (!line.empty() && line.back() == u'"') line.remove_suffix(1);
  return line;
}

// The program path of a line that does not begin with a quote.
std::u16string_view UnquotedProgramPath(std::u16string_view line) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t dot = line.find(u'.', from);
    if (dot == npos) return line;
    const std::size_t blank = line.find(u' ', dot);
    if (blank == npos) return WithoutFinalQuote(line);

    bool dotInFolderName = line.find(u'.', dot + 1) < blank;
    if (!dotInFolderName) {
      const std::size_t separator = line.find(u'\\', dot + 1);
      dotInFolderName = separator < blank && line.find(u'.', separator + 1) != npos;
    }
    if (!dotInFolderName) {
      std::u16string_view path = line.substr(0, blank);
      if (!path.empty() && path.back() == u'"') path.remove_suffix(1);
      return path;
    }
    // Search on from the next character while at least two characters follow the dot.
    if (dot + 3 >= line.size()) return WithoutFinalQuote(line);
    from = dot + 1;
  }
}

}  // namespace

SplitCommand SplitCommandLine(std::u16string_view line) {
  SplitCommand result;
  const bool quoted = !line.empty() && line.front() == u'"';
  std::size_t argumentsFrom = 0;

  if (quoted) {
    const std::size_t closing = line.find(u'"', 1);
    if (closing == npos) return result;
    result.programPath = std::u16string(line.substr(1, closing - 1));
    argumentsFrom = closing + 1;
  } else {
    const std::u16string_view path = UnquotedProgramPath(line);
    result.programPath = std::u16string(path);
    argumentsFrom = path.size();
    // A quote that the program path dropped at its end is not an argument.
    if (argumentsFrom < line.size() && line[argumentsFrom] == u'"') ++argumentsFrom;
  }

  // The folder and the file name come from the program path itself. Searching the line for
  // the file name, as a plain text search would, finds "app" inside "C:\app\app" too early.
  const std::size_t lastSeparator = result.programPath.rfind(u'\\');
  if (lastSeparator == std::u16string::npos) {
    result.fileName = result.programPath;
  } else {
    result.fileName = result.programPath.substr(lastSeparator + 1);
    result.folder = result.programPath.substr(0, lastSeparator);
  }

  if (argumentsFrom < line.size()) result.arguments = Trim(line.substr(argumentsFrom));
  result.ok = true;
  return result;
}

}  // namespace qoz
