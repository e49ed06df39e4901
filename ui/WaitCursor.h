// The mouse pointer over the confirmation dialog while the uninstall runs.
#pragma once

#include "core/RunContext.h"

namespace qoz {

// The normal cursor again after the hourglass; nothing in an automatic run, where no dialog is
// shown.
void RestoreNormalCursor(RunContext& run);

}  // namespace qoz
