// The port's view of the machine's local policy: its name, the account rights of the local
// security authority (LSA), and the refresh of group policy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace qoz::port {

// RP_FORCE of RefreshPolicyEx: apply every policy again, changed or not.
inline constexpr std::uint32_t kRefreshPolicyForce = 1;

// Errors of the LSA calls (their NTSTATUS as LsaNtStatusToWinError turns it).
namespace lsaerr {
inline constexpr std::uint32_t kNoSuchPrivilege = 1313;    // an unknown right's name
inline constexpr std::uint32_t kServerUnavailable = 1722;  // RPC_S_SERVER_UNAVAILABLE
}  // namespace lsaerr

class LocalPolicy {
 public:
  virtual ~LocalPolicy() = default;

  // GetComputerNameW with a buffer of `bufferChars` characters, cut at the first NUL.
  virtual Result<std::u16string> GetComputerNameW(std::uint32_t bufferChars) = 0;

  // LsaOpenPolicy(systemName, no attributes, POLICY_ALL_ACCESS), LsaAddAccountRights of one
  // right to the SID (a SID string), LsaClose. The error of the call that failed:
  // ERROR_ACCESS_DENIED without administrator rights, ERROR_NO_SUCH_PRIVILEGE for a right
  // Windows does not know, RPC_S_SERVER_UNAVAILABLE for an unknown system name.
  virtual Status LsaAddAccountRights(const std::u16string& systemName, const std::u16string& sid,
                                     const std::u16string& right) = 0;

  // The same with LsaRemoveAccountRights(policy, SID, not all rights, the right, 1).
  // ERROR_FILE_NOT_FOUND when the account holds no rights at all.
  virtual Status LsaRemoveAccountRights(const std::u16string& systemName, const std::u16string& sid,
                                        const std::u16string& right) = 0;

  // The same with LsaEnumerateAccountRights: the rights the SID holds. ERROR_FILE_NOT_FOUND
  // when it holds none.
  virtual Result<std::vector<std::u16string>> LsaEnumerateAccountRights(
      const std::u16string& systemName, const std::u16string& sid) = 0;

  // RefreshPolicyEx(machine, options) of userenv.dll: whether the refresh was started. Fails
  // with ERROR_PROC_NOT_FOUND where the function is missing.
  virtual Result<bool> RefreshPolicyEx(bool machine, std::uint32_t options) = 0;

  // RefreshPolicy(machine): the same without options.
  virtual Result<bool> RefreshPolicy(bool machine) = 0;
};

}  // namespace qoz::port
