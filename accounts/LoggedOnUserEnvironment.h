// The environment of the user logged on at the console, read through the held token.
#pragma once

#include <string>

#include "core/LoggedOnUser.h"
#include "platform/Port.h"

namespace qoz {

// What ExpandForLoggedOnUser answers when the variable cannot be read.
inline constexpr char16_t kNoUserVariable[] = u"-999999999";

// The value of the environment variable `name` for the token's user, or kNoUserVariable when
// the expansion fails or the user does not have the variable.
std::u16string ExpandForLoggedOnUser(Port& port, const LoggedOnUserState& user,
                                     const std::u16string& name);

// Fills LoggedOnUserTemp from the user's TMP, else TEMP, without a trailing backslash.
void FindLoggedOnUserTemp(Port& port, LoggedOnUserState& user);

}  // namespace qoz
