// The port's facts about accounts: who runs this process, whether its token is an elevated
// administrator's, who is logged on at the console, and an account's privilege level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"  // kErrorMoreData
#include "platform/WinTypes.h"

namespace qoz::port {

// EXTENDED_NAME_FORMAT of GetUserNameExW.
inline constexpr int kNameSamCompatible = 2;  // DOMAIN\user

// The errors of these calls.
inline constexpr std::uint32_t kErrorBadNetPath = 53;     // ERROR_BAD_NETPATH
inline constexpr std::uint32_t kErrorNoneMapped = 1332;   // ERROR_NONE_MAPPED
inline constexpr std::uint32_t kNerrUserNotFound = 2221;  // NERR_UserNotFound

// usri2_priv of USER_INFO_2.
inline constexpr std::uint32_t kUserPrivGuest = 0;
inline constexpr std::uint32_t kUserPrivUser = 1;
inline constexpr std::uint32_t kUserPrivAdmin = 2;

class Accounts {
 public:
  virtual ~Accounts() = default;

  // GetUserNameExW(format) with a buffer of `bufferChars` characters: the name of the
  // account the calling thread runs as. ERROR_MORE_DATA (234) when it does not fit,
  // ERROR_NONE_MAPPED (1332) when the name is not available in that format.
  virtual Result<std::u16string> GetUserNameExW(int format, std::uint32_t bufferChars) = 0;

  // IsUserAnAdmin, the export of shell32 with ordinal 680: whether the process token is an
  // enabled administrator's. ERROR_PROC_NOT_FOUND when the export cannot be called.
  virtual Result<bool> IsUserAnAdmin() = 0;

  // The WMI query "Select * from Win32_ComputerSystem" through the moniker
  // "winmgmts:{impersonationLevel=impersonate}!\\.\root\cimv2": the UserName property of each
  // returned object in order, nullopt where it is null. Fails with the COM error (an HRESULT)
  // when WMI cannot be reached.
  virtual Result<std::vector<std::optional<std::u16string>>> QueryComputerSystemUserNames() = 0;

  // NetUserGetInfo(server, user, 2), then NetApiBufferFree: the account's usri2_priv.
  // Fails with the NET_API_STATUS (NERR_UserNotFound 2221, ERROR_BAD_NETPATH 53, ...).
  virtual Result<std::uint32_t> NetUserGetInfoPrivilege(const std::u16string& server,
                                                        const std::u16string& user) = 0;
};

}  // namespace qoz::port
