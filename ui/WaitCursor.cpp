/*
 * Turns the hourglass back off, but only in interactive runs.
 */
#include "ui/WaitCursor.h"

namespace qoz {

void RestoreNormalCursor(RunContext& run) {
  if (run.question.AutoUninstallMode != kFlagFalse) return;
  (void)run.port.dialogs.ShowWaitCursor(false);
}

}  // namespace qoz
