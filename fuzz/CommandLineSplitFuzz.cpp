// libFuzzer target over the splitting of command lines into program and arguments
// (SplitCommandLine), on any text (UTF-8). It must end and raise nothing; a line it takes apart
// gives a program path that is its folder and file name, and trimmed arguments.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/SplitCommandLine.h"
#include "base/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string line =
      qoz::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const qoz::SplitCommand split = qoz::SplitCommandLine(line);
  if (!split.ok) return 0;
  if (split.arguments != qoz::Trim(split.arguments)) std::abort();
  const std::u16string joined =
      split.folder.empty() ? split.fileName : split.folder + u"\\" + split.fileName;
  if (!split.folder.empty() && joined != split.programPath) std::abort();
  if (!split.programPath.ends_with(split.fileName)) std::abort();
  return 0;
}
