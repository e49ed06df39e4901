#include "platform/sim/SimAccounts.h"

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

// The account queries follow with the administrator and user checks.
Result<std::u16string> SimAccounts::GetUserNameExW(int, std::uint32_t) {
  return Result<std::u16string>::Failure(winerr::kCallNotImplemented);
}

Result<bool> SimAccounts::IsUserAnAdmin() {
  return Result<bool>::Failure(winerr::kCallNotImplemented);
}

Result<std::vector<std::optional<std::u16string>>> SimAccounts::QueryComputerSystemUserNames() {
  return Result<std::vector<std::optional<std::u16string>>>::Failure(winerr::kCallNotImplemented);
}

Result<std::uint32_t> SimAccounts::NetUserGetInfoPrivilege(const std::u16string&,
                                                           const std::u16string&) {
  return Result<std::uint32_t>::Failure(winerr::kCallNotImplemented);
}

}  // namespace qoz::sim
