// Fuzz target: arbitrary bytes as the ACL tool's command line (UTF-16LE code units), split as
// the C runtime splits it and read by the tool's argument parser. Every line must end in one
// of the parser's three outcomes: parsed (0), help (1) or refused (3) with a reason; anything
// else (a crash, a sanitizer report, another code, a refusal without a reason) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/acltool/AclArguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qoz::acltool;
  std::u16string line = u"qozacl.exe ";
  for (std::size_t i = 0; i + 1 < size; i += 2)
    line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const auto arguments = SplitArguments(line);
  const ParseOutcome outcome = ParseArguments(arguments);
  switch (outcome.exitCode) {
    case 0:
      if (!outcome.errors.empty()) std::abort();
      break;
    case 1:
      break;
    case 3:
      if (outcome.errors.empty() && !arguments.empty()) std::abort();
      break;
    default:
      std::abort();
  }
  return 0;
}
