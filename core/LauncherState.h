// What the program launcher leaves for the steps after it: the exit code of the last program
// it waited for, and whether one of the definition's programs was left running.
#pragma once

#include <cstdint>

namespace qoz {

struct LauncherState {
  std::uint32_t LastExitCode = 0;  // 0 when RunProgram starts; the code of the program waited for
  bool ProgramStartedNoWait = false;  // a definition program runs on beside the uninstall
};

}  // namespace qoz
