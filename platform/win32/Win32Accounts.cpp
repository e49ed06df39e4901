#include "platform/win32/Win32Accounts.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {

// The account queries follow with the administrator and user checks.
Result<std::u16string> Win32Accounts::GetUserNameExW(int, std::uint32_t) {
  return Result<std::u16string>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<bool> Win32Accounts::IsUserAnAdmin() {
  return Result<bool>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<std::vector<std::optional<std::u16string>>> Win32Accounts::QueryComputerSystemUserNames() {
  return Result<std::vector<std::optional<std::u16string>>>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<std::uint32_t> Win32Accounts::NetUserGetInfoPrivilege(const std::u16string&,
                                                             const std::u16string&) {
  return Result<std::uint32_t>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

}  // namespace qoz::win32
