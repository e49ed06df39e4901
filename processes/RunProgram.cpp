/*
 * Starts one program by one of three launch methods, after PrepareSilentPackage may have replaced
 * a marked package with its unpacked setup.exe. Before the launch, the line is split into program,
 * arguments and folder, and the window state is resolved. Any process handle obtained is closed on
 * return, and with wait the program's exit code goes to LastExitCode.
 */
#include "processes/RunProgram.h"

#include <algorithm>

#include "base/Text.h"
#include "core/ScopedHandles.h"
#include "files/FolderListing.h"
#include "platform/UserInterface.h"
#include "processes/IsConsoleProgram.h"
#include "processes/ProgramOnDisk.h"
#include "processes/ProgramWait.h"
#include "processes/SilentPackage.h"

namespace qoz {
namespace {

constexpr std::uint32_t kExitCodeRestartRequired = 3010;  // ERROR_SUCCESS_REBOOT_REQUIRED
constexpr std::uintptr_t kShellExecuteStarted = 32;       // ShellExecuteW's errors are 0..32

// Window state 999: only a program file (".EXE", ".COM", ".BAT", ".PIF") can be a console
// program, which runs hidden; anything else shows its window.
int AutomaticWindowState(Port& port, const std::u16string& program) {
  const std::u16string upper = UpperCase(program);
  const bool programFile = Contains(upper, u".EXE") || Contains(upper, u".COM") ||
                           Contains(upper, u".BAT") || Contains(upper, u".PIF");
  // IsConsoleProgram is asked only about program files; a document such as "notes.txt" always gets
  // kSwShowNormal.
  if (programFile && IsConsoleProgram(port, program)) return port::kSwHide;
  return port::kSwShowNormal;
}

// Deletes the folder a package was unpacked into when the launcher is done with it.
class ExtractionCleanup {
 public:
  ExtractionCleanup(RunContext& run, std::u16string folder)
      : run_(run), folder_(std::move(folder)) {}
  // An empty folder means nothing was unpacked, so nothing is deleted.
  ~ExtractionCleanup() {
    if (!folder_.empty()) (void)DeleteFolderTree(run_, folder_);
  }
  ExtractionCleanup(const ExtractionCleanup&) = delete;
  ExtractionCleanup& operator=(const ExtractionCleanup&) = delete;

 private:
  RunContext& run_;
  std::u16string folder_;
};

}  // namespace

bool RunProgram(RunContext& run, const std::u16string& commandLine,
                const std::u16string& parameters, const std::u16string& workingFolder, bool wait,
                int windowState, bool elevate, int method, WindowHandle owner) {
  // Reset first, so a failed start or a program not waited for leaves 0 rather than an earlier
  // exit code.
  run.launcher.LastExitCode = 0;
  Port& port = run.port;

  std::u16string line = commandLine;
  std::u16string arguments = parameters;
  std::u16string folder = workingFolder;
  const SilentPackage package = PrepareSilentPackage(run, commandLine, parameters, wait);
  if (package.outcome == SilentPackage::kFailed) return false;
  // Built before any later return, so the unpacked folder is deleted on every path, and only after
  // the setup has been waited for.
  const ExtractionCleanup cleanup(run, package.extractionFolder);
  if (package.outcome == SilentPackage::kReady) {
    line = u"\"" + package.setupPath + u"\"";  // the temporary folder may hold blanks
    arguments = u"/config config.xml";
    folder.clear();
  }

  const SplitCommand split = SplitProgramOnDisk(port, line);
  if (!split.ok || Trim(split.programPath).empty()) return false;
  const std::u16string& program = split.programPath;
  // Given parameters and folder take precedence; the split's arguments and folder only fill
  // blanks.
  if (arguments.empty() && !split.arguments.empty()) arguments = split.arguments;
  if (folder.empty() && !split.folder.empty()) folder = split.folder;
  const int show =
      windowState == kWindowStateAutomatic ? AutomaticWindowState(port, program) : windowState;

  Handle process = 0;
  switch (method) {
    case kLaunchShellExecuteEx: {
      port::ShellExecution execution;
      execution.owner = owner;
      execution.verb = elevate ? u"runas" : u"open";
      execution.file = program;
      execution.parameters = arguments;
      execution.directory = folder;
      execution.show = show;
      const Result<Handle> started = port.programs.ShellExecuteExW(execution);
      if (!started.ok()) return false;
      process = started.value;
      break;
    }
    case kLaunchShellExecute:
      // ShellExecuteW returns no process handle, so a wait cannot be honoured and the call fails.
      if (wait) return false;
      // A return of 42 counts as started; a return of 2 counts as failed.
      return port.programs.ShellExecuteW(u"Open", program, arguments, folder, show) >
             kShellExecuteStarted;
    case kLaunchCreateProcess: {
      port::ProcessStart start;
      // The program is quoted for blanks in its path; with no arguments the line ends in a blank.
      start.commandLine = u"\"" + program + u"\" " + arguments;
      start.workingFolder = folder;
      start.useShowWindow = true;
      start.showWindow = show;
      const Result<port::StartedProcess> started = port.programs.CreateProcessW(start);
      if (!started.ok()) return false;
      process = started.value.process;
      break;
    }
    default:
      return false;
  }

  // The shell gives no process when it handed a document to a program that was running.
  if (process == 0) return true;
  const ScopedHandle started(port.system, process);
  if (wait) {
    // With no exit code, LastExitCode stays 0; max keeps a higher RebootState, so 2 stays 2 and 0
    // becomes 1.
    if (const auto exitCode = WaitForProgramEnd(port, started.get())) {
      run.launcher.LastExitCode = *exitCode;
      if (*exitCode == kExitCodeRestartRequired)
        run.RebootState = std::max<std::int16_t>(run.RebootState, 1);
    }
  }
  return true;
}

}  // namespace qoz
