#include "core/EndProgram.h"

#include <cstdlib>
#include <utility>

#include "core/LoggedOnUser.h"
#include "core/NamedMutexes.h"
#include "core/UninstallLog.h"

namespace qoz {

void EndProgram(RunContext& run, std::int16_t exitCode) {
  if (run.BeforeEnd) std::exchange(run.BeforeEnd, nullptr)();
  ReleaseLoggedOnUserToken(run.port, run.loggedOnUser);
  ReleaseNamedMutex(run.port, run.mutexes, kUninstallMutexName);
  if (run.journal != nullptr && run.journal->mode() != journal::JournalMode::kOff) {
    (void)WriteUninstallLog(run, exitCode);
    // A preview changed nothing, whatever the uninstall would have ended with.
    if (run.journal->mode() == journal::JournalMode::kPreview) exitCode = 0;
  }
  run.port.system.ExitProcess(exitCode < 0 ? 0u : static_cast<std::uint32_t>(exitCode));
  std::abort();  // ExitProcess does not come back
}

}  // namespace qoz
