// Who runs the uninstaller and who is logged on at the console, as the account checks found
// them.
#pragma once

#include <string>

namespace qoz {

struct AccountState {
  std::u16string CurrentUserAccount;  // DOMAIN\user running the uninstaller; empty if unknown
  std::u16string ConsoleUserName;     // DOMAIN\user at the console, as WMI names it; or empty
};

}  // namespace qoz
