// The simulated process's port::Accounts: the machine's accounts, the console user and the
// process's elevation.
#pragma once

#include "platform/Accounts.h"

namespace qoz::sim {

class SimProcess;

class SimAccounts final : public port::Accounts {
 public:
  explicit SimAccounts(SimProcess& process) : process_(process) {}

  Result<std::u16string> GetUserNameExW(int format, std::uint32_t bufferChars) override;
  Result<bool> IsUserAnAdmin() override;
  Result<std::vector<std::optional<std::u16string>>> QueryComputerSystemUserNames() override;
  Result<std::uint32_t> NetUserGetInfoPrivilege(const std::u16string& server,
                                                const std::u16string& user) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
