// Who runs the uninstaller and who is logged on at the console, as the account checks found
// them.
#pragma once

#include <cstdint>
#include <string>

namespace qoz {

struct AccountState {
  std::u16string CurrentUserAccount;  // DOMAIN\user running the uninstaller; empty if unknown
  std::u16string ConsoleUserName;     // DOMAIN\user at the console, as WMI names it; or empty

  // What the confirmation dialog's pre-checks found (0 no, 1 yes, 2 unknown).
  bool UserIsAdministrator = false;      // the account is in the administrators group
  std::int16_t ElevationResult = 2;      // administrator rights are in effect
  std::int16_t ConsoleAccountLevel = 2;  // the console user has an administrator account
  // 0: none. 1: an administrator uninstalls for a standard user at the console a program that
  // was installed for that user; 2: the same for a program that asks for no administrator.
  std::int16_t OverTheShoulderCase = 0;
};

}  // namespace qoz
