#include "processes/StartAsLoggedOnUser.h"

#include "base/Text.h"
#include "platform/UserInterface.h"
#include "processes/ProgramWait.h"
#include "processes/SplitCommandLine.h"

namespace qoz {

bool StartAsLoggedOnUser(RunContext& run, const std::u16string& commandLine,
                         const std::u16string& workingFolder, bool hidden, bool wait) {
  Port& port = run.port;
  port::ProcessStart start;
  start.commandLine = commandLine;
  start.workingFolder = workingFolder;
  if (Trim(start.workingFolder).empty()) {
    const SplitCommand split = SplitCommandLine(commandLine);
    start.workingFolder = split.ok ? split.folder : std::u16string();
  }
  if (hidden) {
    start.useShowWindow = true;
    start.showWindow = port::kSwHide;
  }
  const Result<port::StartedProcess> started =
      port.programs.CreateProcessWithTokenW(run.loggedOnUser.LoggedOnUserToken, start);
  if (!started.ok()) return false;
  if (wait) (void)WaitForProgramEnd(port, started.value.process);
  (void)port.system.CloseHandle(started.value.process);
  return true;
}

}  // namespace qoz
