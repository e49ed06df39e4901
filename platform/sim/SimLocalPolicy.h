// The simulated process's port::LocalPolicy: the machine's name, its account rights
// (SimMachine::accountRights) and the group-policy refreshes it records
// (SimMachine::policyRefreshes).
#pragma once

#include "platform/LocalPolicy.h"

namespace qoz::sim {

class SimProcess;

class SimLocalPolicy final : public port::LocalPolicy {
 public:
  explicit SimLocalPolicy(SimProcess& process) : process_(process) {}

  Result<std::u16string> GetComputerNameW(std::uint32_t bufferChars) override;
  Status LsaAddAccountRights(const std::u16string& systemName, const std::u16string& sid,
                             const std::u16string& right) override;
  Status LsaRemoveAccountRights(const std::u16string& systemName, const std::u16string& sid,
                                const std::u16string& right) override;
  Result<std::vector<std::u16string>> LsaEnumerateAccountRights(const std::u16string& systemName,
                                                                const std::u16string& sid) override;
  Result<bool> RefreshPolicyEx(bool machine, std::uint32_t options) override;
  Result<bool> RefreshPolicy(bool machine) override;

 private:
  SimProcess& process_;
  // The error of opening the policy on that system, 0 when it opens.
  std::uint32_t OpenPolicy(const std::u16string& systemName);
};

}  // namespace qoz::sim
