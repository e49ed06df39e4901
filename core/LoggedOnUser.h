// Acting for the user logged on at the console when the uninstaller runs under another
// account: the token of that user and the impersonation of the user-interface thread.
#pragma once

#include <string>

#include "platform/Port.h"

namespace qoz {

struct LoggedOnUserState {
  bool ActForLoggedOnUser = false;  // HKEY_CURRENT_USER, programs and tasks reach that user
  Handle LoggedOnUserToken = 0;     // the user's primary token, when one is held
  bool Impersonating = false;       // the thread acts as the token's user now
  // This account (not impersonating) can create a folder and a file in the user's profile.
  bool LoggedOnUserProfileWritable = false;
  bool ImpersonationRevertFailed = false;  // RevertToSelf failed during the search; stays set
  std::u16string LoggedOnUserTemp;         // the user's temporary folder, no trailing backslash
};

// ImpersonateLoggedOnUser with the held token; whether the thread now impersonates.
bool BeginUserImpersonation(Port& port, LoggedOnUserState& user);

// RevertToSelf; whether the thread is back to its own account.
bool EndUserImpersonation(Port& port, LoggedOnUserState& user);

// Closes the held token, if any, and forgets it.
void ReleaseLoggedOnUserToken(Port& port, LoggedOnUserState& user);

}  // namespace qoz
