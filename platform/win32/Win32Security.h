// port::Security over the Windows API.
#pragma once

#include "platform/Security.h"

namespace qoz::win32 {

// Has no data members: each method of the class calls straight into the Windows API.
class Win32Security final : public port::Security {
 public:
  // The returned Handle is a raw token handle the caller must close; pass port::kCurrentProcess to
  // name this process.
  Result<Handle> OpenProcessToken(Handle process, std::uint32_t access) override;
  // privilegeName is a Windows privilege name looked up with LookupPrivilegeValueA.
  Status EnableTokenPrivilege(const std::string& privilegeName) override;
  // Yields each group's SID as text with its attribute bits; groups whose SID cannot be converted
  // are left out.
  Result<std::vector<port::TokenGroup>> GetTokenGroups(Handle token) override;
  Result<Handle> DuplicateTokenEx(Handle token, std::uint32_t access, int impersonationLevel,
                                  int tokenType) override;
  Status ImpersonateLoggedOnUser(Handle token) override;
  // Ends impersonation that ImpersonateLoggedOnUser began on the calling thread.
  Status RevertToSelf() override;
  // bufferChars is the expansion's room in characters.
  Result<std::u16string> ExpandEnvironmentStringsForUserW(Handle token, const std::u16string& text,
                                                          std::uint32_t bufferChars) override;

  // Accounts and object security (Win32ObjectSecurity.cpp).
  Result<std::u16string> ConvertStringSidToSidW(const std::u16string& text) override;
  Result<port::AccountInfo> LookupAccountNameW(const std::u16string& name) override;
  Result<port::AccountInfo> LookupAccountSidW(const std::u16string& sid) override;
  Result<port::SecurityDescriptor> GetNamedSecurityInfoW(
      const std::u16string& objectName, int objectType, std::uint32_t securityInformation) override;
  Status SetNamedSecurityInfoW(const std::u16string& objectName, int objectType,
                               std::uint32_t securityInformation,
                               const port::SecurityDescriptor& descriptor) override;
};

}  // namespace qoz::win32
