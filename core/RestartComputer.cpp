#include "core/RestartComputer.h"

#include "core/Privileges.h"

namespace qoz {

void RestartComputer(RunContext& run) {
  // A version that cannot be read leaves the platform unknown: no privilege is asked for.
  const auto version = run.port.system.GetVersionExA(port::VersionInfoKind::kPlain);
  if (version.ok() && version.value.platformId == port::kPlatformNt &&
      !EnablePrivilege(run, "SeShutdownPrivilege"))
    return;
  (void)run.port.system.ExitWindowsEx(port::kEwxReboot, 0);
}

}  // namespace qoz
