// Who runs the uninstaller and with what rights, and who is logged on at the console: the
// facts the start of the working copy and the confirmation dialog's pre-checks decide on.
// Nothing here decides or shows anything; every test answers "unknown" rather than failing.
#pragma once

#include <string>

#include "core/AccountState.h"
#include "platform/Port.h"

namespace qoz {

struct RunContext;

// Three-valued answers: 0 no, 1 yes, 2 unknown.
inline constexpr int kAnswerNo = 0;
inline constexpr int kAnswerYes = 1;
inline constexpr int kAnswerUnknown = 2;

// Fills CurrentUserAccount: the thread's account by GetUserNameExW, else USERDOMAIN\USERNAME
// from the environment when both are set, else empty.
void FillCurrentUserAccount(RunContext& run);

// Whether the built-in Administrators group is among the process token's groups, whatever
// its attributes (a non-elevated administrator's filtered token counts). Fills
// CurrentUserAccount first.
bool IsAdministrator(RunContext& run);

// Whether the process token is an elevated administrator's (IsUserAnAdmin): 1, 0, or 2 when
// the test cannot be made.
int AdminTokenState(Port& port);

// Asks WMI for the console user's name and fills ConsoleUserName ("PC\PC\user" becomes
// "PC\user"). Whether WMI could be asked; ConsoleUserName is empty when not.
bool FindConsoleUserName(RunContext& run);

// Whether ConsoleUserName is an administrator by its account database: 1, 0, or 2 when
// unknown (no name, or the account cannot be looked up).
int ConsoleUserIsAdmin(RunContext& run);

// User Account Control and the token's elevation in one number: 3 x the UAC state (0 off,
// 1 on, 2 unknown) + the admin state (0 not elevated, 1 elevated, 2 unknown); -1 when both
// are unknown and before Windows Vista. Makes the uninstall entry's registry view current.
int UacAdminState(RunContext& run);

}  // namespace qoz
