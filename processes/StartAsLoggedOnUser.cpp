#include "processes/StartAsLoggedOnUser.h"

#include "base/Text.h"
#include "core/ScopedHandles.h"
#include "platform/UserInterface.h"
#include "processes/ProgramOnDisk.h"
#include "processes/ProgramWait.h"

namespace qoz {
namespace {

// The command line with its program path quoted when the path holds a blank and names an
// existing file: Windows would otherwise try "C:\Program.exe" before "C:\Program Files\...".
// A path that names no file (the splitter's guess was wrong, or the name lacks ".exe") is
// left to Windows' own search. The rest stays as written.
std::u16string QuotedProgramLine(const std::u16string& line, const SplitCommand& split,
                                 bool found) {
  if (!found || line.empty() || line.front() == u'"' ||
      split.programPath.find(u' ') == std::u16string::npos)
    return line;
  std::size_t rest = split.programPath.size();
  if (rest < line.size() && line[rest] == u'"') ++rest;  // a quote the splitter dropped
  return u"\"" + split.programPath + u"\"" + line.substr(rest);
}

}  // namespace

bool StartAsLoggedOnUser(RunContext& run, const std::u16string& commandLine,
                         const std::u16string& workingFolder, bool hidden, bool wait) {
  Port& port = run.port;
  bool found = false;
  const SplitCommand split = SplitProgramOnDisk(port, commandLine, &found);
  port::ProcessStart start;
  start.commandLine = QuotedProgramLine(commandLine, split, found);
  start.workingFolder = workingFolder;
  if (Trim(start.workingFolder).empty()) start.workingFolder = split.ok ? split.folder : u"";
  if (hidden) {
    start.useShowWindow = true;
    start.showWindow = port::kSwHide;
  }
  const Result<port::StartedProcess> started =
      port.programs.CreateProcessWithTokenW(run.loggedOnUser.LoggedOnUserToken, start);
  if (!started.ok()) return false;
  const ScopedHandle process(port.system, started.value.process);
  if (wait) (void)WaitForProgramEnd(port, process.get());
  return true;
}

}  // namespace qoz
