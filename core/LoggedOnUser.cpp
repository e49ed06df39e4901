/*
 * Starts and stops impersonating the held token and closes it, changing the state fields only
 * after the system call succeeds.
 */
#include "core/LoggedOnUser.h"

namespace qoz {

bool BeginUserImpersonation(Port& port, LoggedOnUserState& user) {
  if (!port.security.ImpersonateLoggedOnUser(user.LoggedOnUserToken).ok()) return false;
  user.Impersonating = true;
  return true;
}

bool EndUserImpersonation(Port& port, LoggedOnUserState& user) {
  if (!port.security.RevertToSelf().ok()) return false;
  user.Impersonating = false;
  return true;
}

void ReleaseLoggedOnUserToken(Port& port, LoggedOnUserState& user) {
  // Zero marks no token, so a second call closes nothing twice.
  if (user.LoggedOnUserToken != 0) (void)port.system.CloseHandle(user.LoggedOnUserToken);
  user.LoggedOnUserToken = 0;
}

}  // namespace qoz
