// Security as the journal sees it: writing an object's security (its owner, group or access
// lists) is recorded with the object's name and the parts written, and, in a preview, not
// done. Tokens, privileges of our own process, impersonation, account look-ups and reading
// security change nothing on the machine and pass through.
#pragma once

#include "platform/Security.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

class JournalingSecurity final : public port::Security {
 public:
  explicit JournalingSecurity(JournalContext& context)
      : c_(context), inner_(context.inner.security) {}

  Result<Handle> OpenProcessToken(Handle process, std::uint32_t access) override {
    return inner_.OpenProcessToken(process, access);
  }
  Status EnableTokenPrivilege(const std::string& privilegeName) override {
    return inner_.EnableTokenPrivilege(privilegeName);
  }
  Result<std::vector<port::TokenGroup>> GetTokenGroups(Handle token) override {
    return inner_.GetTokenGroups(token);
  }
  Result<Handle> DuplicateTokenEx(Handle token, std::uint32_t access, int impersonationLevel,
                                  int tokenType) override {
    return inner_.DuplicateTokenEx(token, access, impersonationLevel, tokenType);
  }
  Status ImpersonateLoggedOnUser(Handle token) override {
    return inner_.ImpersonateLoggedOnUser(token);
  }
  Status RevertToSelf() override { return inner_.RevertToSelf(); }
  Result<std::u16string> ExpandEnvironmentStringsForUserW(Handle token, const std::u16string& text,
                                                          std::uint32_t bufferChars) override {
    return inner_.ExpandEnvironmentStringsForUserW(token, text, bufferChars);
  }
  Result<std::u16string> ConvertStringSidToSidW(const std::u16string& text) override {
    return inner_.ConvertStringSidToSidW(text);
  }
  Result<port::AccountInfo> LookupAccountNameW(const std::u16string& name) override {
    return inner_.LookupAccountNameW(name);
  }
  Result<port::AccountInfo> LookupAccountSidW(const std::u16string& sid) override {
    return inner_.LookupAccountSidW(sid);
  }
  Result<port::SecurityDescriptor> GetNamedSecurityInfoW(
      const std::u16string& objectName, int objectType,
      std::uint32_t securityInformation) override {
    return inner_.GetNamedSecurityInfoW(objectName, objectType, securityInformation);
  }
  Status SetNamedSecurityInfoW(const std::u16string& objectName, int objectType,
                               std::uint32_t securityInformation,
                               const port::SecurityDescriptor& descriptor) override;

 private:
  JournalContext& c_;
  port::Security& inner_;
};

}  // namespace qoz::journal
