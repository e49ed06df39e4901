/*
 * Turns a programs-to-run line into a ProgramLine: the command is the trimmed text before
 * whichever tag comes first, and each tag's presence sets its flag.
 */
#include "definition/ProgramLines.h"

#include <algorithm>

#include "base/Text.h"

namespace qoz {

ProgramLine ParseProgramLine(const KeyLine& line) {
  ProgramLine record;
  const std::size_t noWait = line.Find(u"<NOWAIT>");
  const std::size_t asUser = line.Find(u"<NARUNASNA>");
  record.WaitForExit = noWait == KeyLine::npos;
  record.RunAsLoggedOnUser = asUser != KeyLine::npos;
  record.CommandLine = Trim(line.Cut(0, std::min(noWait, asUser)));
  return record;
}

}  // namespace qoz
