// The program launcher every step uses to start a program: the shell (ShellExecuteExW, with
// "runas" for elevation, or ShellExecuteW) or CreateProcessW, with an optional wait that keeps
// the windows responsive. The program and its arguments are handed to Windows as written; no
// command interpreter reads them unless the program named is one (or a batch file).
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// How RunProgram starts the program.
inline constexpr int kLaunchShellExecuteEx = 1;  // may wait, may elevate
inline constexpr int kLaunchShellExecute = 2;    // never waits
inline constexpr int kLaunchCreateProcess = 3;   // may wait

// The window state that lets RunProgram choose: hidden for a console program or batch file,
// shown otherwise.
inline constexpr int kWindowStateAutomatic = 999;

// Starts `commandLine` (a program and its arguments, split by SplitCommandLine); `parameters`
// replace the line's arguments and `workingFolder` the program's folder when not empty. With
// `wait` it returns once the program has ended and LastExitCode holds its exit code (3010
// raises RebootState to 1). A line marked "*MS-SFX-SILENT*" that is waited for is unpacked
// and its setup run silently. `owner` is the window the shell's prompts belong to. True when
// the program was started; never shows a message.
bool RunProgram(RunContext& run, const std::u16string& commandLine,
                const std::u16string& parameters, const std::u16string& workingFolder, bool wait,
                int windowState, bool elevate, int method, WindowHandle owner);

}  // namespace qoz
