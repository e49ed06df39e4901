// port::Accounts over the Windows API.
#pragma once

#include "platform/Accounts.h"

namespace qoz::win32 {

// Holds no state: each method calls the system directly, so one instance can serve repeated calls.
class Win32Accounts final : public port::Accounts {
 public:
  Result<std::u16string> GetUserNameExW(int format, std::uint32_t bufferChars) override;
  Result<bool> IsUserAnAdmin() override;
  // One entry per computer-system object, empty where its UserName is null or empty.
  Result<std::vector<std::optional<std::u16string>>> QueryComputerSystemUserNames() override;
  Result<std::uint32_t> NetUserGetInfoPrivilege(const std::u16string& server,
                                                const std::u16string& user) override;
};

}  // namespace qoz::win32
