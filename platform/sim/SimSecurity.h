// The simulated process's port::Security: tokens of the machine's accounts, their groups
// under User Account Control, and the impersonation of the process's (single) thread; the
// accounts and object security of SimObjectSecurity.h.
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
  Result<std::u16string> ConvertStringSidToSidW(const std::u16string& text) override;
  Result<port::AccountInfo> LookupAccountNameW(const std::u16string& name) override;
  Result<port::AccountInfo> LookupAccountSidW(const std::u16string& sid) override;
  Result<port::SecurityDescriptor> GetNamedSecurityInfoW(
      const std::u16string& objectName, int objectType, std::uint32_t securityInformation) override;
  Status SetNamedSecurityInfoW(const std::u16string& objectName, int objectType,
                               std::uint32_t securityInformation,
                               const port::SecurityDescriptor& descriptor) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
