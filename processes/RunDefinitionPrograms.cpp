#include "processes/RunDefinitionPrograms.h"

#include "base/SplitCommandLine.h"
#include "base/Text.h"
#include "processes/IsConsoleProgram.h"
#include "processes/ProgramOnDisk.h"
#include "processes/RunProgram.h"
#include "processes/StartAsLoggedOnUser.h"

namespace qoz {

std::u16string OwnCopyCommandLine(const RunContext& run, const std::u16string& itemLine) {
  std::u16string rest;
  if (const std::size_t exe = UpperCase(itemLine).find(u".EXE"); exe != std::u16string::npos) {
    rest = itemLine.substr(exe + 4);
    // The quote that closed the uninstaller's own quoted path closes nothing now.
    if (!rest.empty() && rest.front() == u'"') rest.erase(0, 1);
  } else if (const SplitCommand split = SplitCommandLine(itemLine);
             split.ok && !split.arguments.empty()) {
    rest = u" " + split.arguments;
  }
  // The running executable is the working copy, in a folder of its own under the temporary
  // folder. Quoted: that path may hold blanks and dots ("C:\Users\J. Doe\...").
  return u"\"" + run.own.OwnFolder + u"\\" + run.own.OwnBaseName + u".exe\"" + rest +
         u" /PP /RUNFROMUN";
}

void RunDefinitionPrograms(RunContext& run) {
  run.launcher.ProgramStartedNoWait = false;
  for (const ProgramLine& item : run.definition.RunProgramItems) {
    std::u16string line = item.CommandLine;
    // Another uninstaller of the platform runs through this one's temporary copy; "qozun" in
    // an argument (a log file's name) does not make a program an uninstaller.
    if (Contains(UpperCase(SplitProgramOnDisk(run.port, line).fileName), u"QOZUN"))
      line = OwnCopyCommandLine(run, line);
    if (!item.WaitForExit) run.launcher.ProgramStartedNoWait = true;

    if (item.RunAsLoggedOnUser && run.loggedOnUser.ActForLoggedOnUser) {
      const SplitCommand split = SplitProgramOnDisk(run.port, line);
      const bool hidden = split.ok && IsConsoleProgram(run.port, split.programPath);
      (void)StartAsLoggedOnUser(run, line, u"", hidden, item.WaitForExit);
    } else {
      (void)RunProgram(run, line, u"", u"", item.WaitForExit, kWindowStateAutomatic, false,
                       kLaunchShellExecuteEx, 0);
    }
  }
}

}  // namespace qoz
