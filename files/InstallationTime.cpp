/*
 * Records the definition file's last write time, then compares other files' times with it,
 * allowing a tolerance. WrittenAfterInstallation gives false until FindInstallationFinished has
 * set a time.
 */
#include "files/InstallationTime.h"

#include "core/RunContext.h"
#include "files/FileOperations.h"

namespace qoz {

void FindInstallationFinished(RunContext& run) {
  run.InstallationFinished = LastWriteTime(run, run.question.UninstallSettingsFile);
}

bool WrittenAfterInstallation(RunContext& run, const std::u16string& path) {
  if (run.InstallationFinished == 0) return false;
  const std::uint64_t written = LastWriteTime(run, path);
  return written != 0 && written > run.InstallationFinished + kFileTimeTolerance;
}

}  // namespace qoz
