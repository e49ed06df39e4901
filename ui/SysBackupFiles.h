// The system-files question: whether the old system files that the installation replaced are
// to be restored.
#pragma once

#include "core/RunContext.h"

namespace qoz {

// Loads the dialog SysBackupFiles and shows it modally: RestoreSystemFiles, true for Yes, false
// for No and for the close box (the close is taken as No). A dialog that Windows ends from
// outside, or that cannot be shown, answers false as well.
bool ShowSysBackupFiles(RunContext& run);

}  // namespace qoz
