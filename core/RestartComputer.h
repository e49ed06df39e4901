// Restarting Windows at the end of an uninstall that left work for the next start: from the
// completion dialog's Restart Now, and by the automatic restart of a silent uninstall.
#pragma once

#include "core/RunContext.h"

namespace qoz {

// Asks Windows to restart, letting running programs ask to save their work (no force). On
// the NT platform the shutdown privilege is enabled first; when that fails, or the account
// does not hold the privilege, nothing is asked. A restart that Windows refuses is not
// reported. Callers end the process right after it.
void RestartComputer(RunContext& run);

}  // namespace qoz
