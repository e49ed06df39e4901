/*
 * Finds the parent through one process snapshot. This process's own entry gives the parent ID, and
 * the parent's entry must then carry this process's base name plus ".exe", compared ignoring case.
 */
#include "processes/StartingProcess.h"

#include "base/Text.h"
#include "core/RunContext.h"

namespace qoz {

std::uint32_t FindStartingCopyingRun(RunContext& run) {
  const auto snapshot = run.port.processes.SnapshotProcesses();
  if (!snapshot.ok()) return 0;
  const std::uint32_t ownId = run.port.processes.GetCurrentProcessId();
  std::uint32_t parentId = 0;
  for (const port::ProcessEntry& entry : snapshot.value)
    if (entry.processId == ownId) parentId = entry.parentProcessId;
  // No own entry, or an entry naming itself as parent, gives 0.
  if (parentId == 0 || parentId == ownId) return 0;
  const std::u16string ownFile = run.own.OwnBaseName + u".exe";
  for (const port::ProcessEntry& entry : snapshot.value)
    if (entry.processId == parentId && EqualsIgnoringCase(entry.exeFile, ownFile)) return parentId;
  return 0;
}

}  // namespace qoz
