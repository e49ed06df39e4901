// Enabling or disabling a privilege of the process token.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// Enables (or disables) the named privilege ("SeRestorePrivilege") in the process token;
// whether the last system call made succeeded.
bool SetPrivilege(RunContext& run, bool enable, const std::string& privilegeName);

// Enables the named privilege alone in the process token. False when the token cannot be
// opened, the name is unknown, the adjustment fails, or the account does not hold the
// privilege.
bool EnablePrivilege(RunContext& run, const std::string& privilegeName);

}  // namespace qoz
