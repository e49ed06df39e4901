// port::LocalPolicy over the Windows API: GetComputerNameW, the LSA account-rights calls and
// userenv's policy refresh (looked up when used).
#pragma once

#include "platform/LocalPolicy.h"

namespace qoz::win32 {

class Win32LocalPolicy final : public port::LocalPolicy {
 public:
  Result<std::u16string> GetComputerNameW(std::uint32_t bufferChars) override;
  Status LsaAddAccountRights(const std::u16string& systemName, const std::u16string& sid,
                             const std::u16string& right) override;
  Status LsaRemoveAccountRights(const std::u16string& systemName, const std::u16string& sid,
                                const std::u16string& right) override;
  Result<std::vector<std::u16string>> LsaEnumerateAccountRights(const std::u16string& systemName,
                                                                const std::u16string& sid) override;
  Result<bool> RefreshPolicyEx(bool machine, std::uint32_t options) override;
  Result<bool> RefreshPolicy(bool machine) override;
};

}  // namespace qoz::win32
