// The simulated process's port::Security: tokens of the machine's accounts, their groups
// under User Account Control, and the impersonation of the process's (single) thread.
#pragma once

#include <string_view>

#include "platform/Security.h"

namespace qoz::sim {

class SimProcess;

// Whether LookupPrivilegeValueA knows the privilege's name: those an administrator's token
// holds.
bool IsKnownPrivilege(std::string_view name);

class SimSecurity final : public port::Security {
 public:
  explicit SimSecurity(SimProcess& process) : process_(process) {}

  Result<Handle> OpenProcessToken(Handle process, std::uint32_t access) override;
  Status EnableTokenPrivilege(const std::string& privilegeName) override;
  Result<std::vector<port::TokenGroup>> GetTokenGroups(Handle token) override;
  Result<Handle> DuplicateTokenEx(Handle token, std::uint32_t access, int impersonationLevel,
                                  int tokenType) override;
  Status ImpersonateLoggedOnUser(Handle token) override;
  Status RevertToSelf() override;
  Result<std::u16string> ExpandEnvironmentStringsForUserW(Handle token, const std::u16string& text,
                                                          std::uint32_t bufferChars) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
