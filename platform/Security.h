// The port's access tokens: a process's token, its groups, copies of it, acting as its user,
// and the user's environment; accounts by name and SID; the security descriptors of files,
// registry keys and services; the account rights of the local security policy. Handles are
// closed with System::CloseHandle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SecurityDescriptor.h"
#include "platform/WinTypes.h"

namespace qoz::port {

// The pseudo handle GetCurrentProcess gives: the calling process.
inline constexpr Handle kCurrentProcess = static_cast<Handle>(-1);

// Token access rights of OpenProcessToken.
inline constexpr std::uint32_t kTokenDuplicate = 0x0002;
inline constexpr std::uint32_t kTokenImpersonate = 0x0004;
inline constexpr std::uint32_t kTokenQuery = 0x0008;
inline constexpr std::uint32_t kTokenAdjustPrivileges = 0x0020;
inline constexpr std::uint32_t kTokenRead = 0x00020008;  // STANDARD_RIGHTS_READ | TOKEN_QUERY

// SECURITY_IMPERSONATION_LEVEL and TOKEN_TYPE of DuplicateTokenEx.
inline constexpr int kSecurityIdentification = 1;
inline constexpr int kSecurityImpersonation = 2;
inline constexpr int kTokenPrimary = 1;
inline constexpr int kTokenImpersonation = 2;

// Group attributes of TOKEN_GROUPS.
inline constexpr std::uint32_t kGroupMandatory = 0x00000001;
inline constexpr std::uint32_t kGroupEnabledByDefault = 0x00000002;
inline constexpr std::uint32_t kGroupEnabled = 0x00000004;
inline constexpr std::uint32_t kGroupUseForDenyOnly = 0x00000010;

// One SID_AND_ATTRIBUTES of a token's groups. The SID is in its string form
// ("S-1-5-32-544", as ConvertSidToStringSidW writes it); invalid SIDs are not reported.
struct TokenGroup {
  std::u16string sid;
  std::uint32_t attributes = 0;
};

// What LookupAccountNameW and LookupAccountSidW give: the account's SID (as a string), its
// name and the domain (or machine) it belongs to.
struct AccountInfo {
  std::u16string sid;
  std::u16string name;
  std::u16string domain;
};

// Error codes of the account and security calls.
namespace secerr {
inline constexpr std::uint32_t kInvalidSid = 1337;       // ERROR_INVALID_SID
inline constexpr std::uint32_t kNoneMapped = 1332;       // ERROR_NONE_MAPPED
inline constexpr std::uint32_t kServiceNotFound = 1060;  // ERROR_SERVICE_DOES_NOT_EXIST
}  // namespace secerr

class Security {
 public:
  virtual ~Security() = default;

  // OpenProcessToken on a process handle (kCurrentProcess for the caller). ERROR_ACCESS_DENIED
  // when the caller may not open that token with that access.
  virtual Result<Handle> OpenProcessToken(Handle process, std::uint32_t access) = 0;

  // OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY),
  // LookupPrivilegeValueA and one AdjustTokenPrivileges that enables that privilege alone
  // (SE_PRIVILEGE_ENABLED, the others left as they are). Fails with the error of the call that
  // failed (ERROR_NO_SUCH_PRIVILEGE for an unknown name), and with ERROR_NOT_ALL_ASSIGNED when the
  // adjustment succeeded but the token does not hold the privilege.
  virtual Status EnableTokenPrivilege(const std::string& privilegeName) = 0;

  // GetTokenInformation(TokenGroups), first asking the size and then reading the data.
  virtual Result<std::vector<TokenGroup>> GetTokenGroups(Handle token) = 0;

  // DuplicateTokenEx with default security attributes: a new token of the same user.
  virtual Result<Handle> DuplicateTokenEx(Handle token, std::uint32_t access,
                                          int impersonationLevel, int tokenType) = 0;

  // ImpersonateLoggedOnUser: the calling thread acts as the token's user until RevertToSelf.
  // ERROR_INVALID_HANDLE for a handle that is not a token.
  virtual Status ImpersonateLoggedOnUser(Handle token) = 0;

  // RevertToSelf: the calling thread acts as the process's own user again.
  virtual Status RevertToSelf() = 0;

  // ExpandEnvironmentStringsForUserW(token, text, buffer of `bufferChars` characters): the
  // text with the token user's environment variables expanded; a variable the user does
  // not have stays as written. ERROR_INSUFFICIENT_BUFFER when the result does not fit.
  virtual Result<std::u16string> ExpandEnvironmentStringsForUserW(Handle token,
                                                                  const std::u16string& text,
                                                                  std::uint32_t bufferChars) = 0;

  // --- Accounts ---
  // ConvertStringSidToSidW, the result written back with ConvertSidToStringSidW: the
  // canonical "S-1-..." form of a SID string or of a two-letter alias ("BA", "WD").
  // ERROR_INVALID_SID for text that is neither.
  virtual Result<std::u16string> ConvertStringSidToSidW(const std::u16string& text) = 0;

  // LookupAccountNameW on the local machine: names ("Users"), DOMAIN\name and the
  // well-known names. ERROR_NONE_MAPPED when no account has the name.
  virtual Result<AccountInfo> LookupAccountNameW(const std::u16string& name) = 0;

  // ConvertStringSidToSidW and LookupAccountSidW on the local machine. ERROR_INVALID_SID for
  // malformed text, ERROR_NONE_MAPPED for a SID no account has.
  virtual Result<AccountInfo> LookupAccountSidW(const std::u16string& sid) = 0;

  // --- Security descriptors of objects (kSeFileObject, kSeRegistryKey,
  // kSeRegistryWow64_32Key, kSeService) ---
  // GetNamedSecurityInfoW: the parts named by `securityInformation` (owner, group, DACL,
  // SACL). Registry keys are named "MACHINE\...", "USERS\...", "CURRENT_USER\...",
  // "CLASSES_ROOT\..."; services by their key name. The DACL holds the inherited ACEs too,
  // flagged kInheritedAce. ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND for a missing file or
  // key, ERROR_SERVICE_DOES_NOT_EXIST for a missing service, ERROR_PRIVILEGE_NOT_HELD for the
  // SACL without SeSecurityPrivilege enabled.
  virtual Result<SecurityDescriptor> GetNamedSecurityInfoW(const std::u16string& objectName,
                                                           int objectType,
                                                           std::uint32_t securityInformation) = 0;

  // SetNamedSecurityInfoW: writes the parts named by `securityInformation` (with the
  // PROTECTED_/UNPROTECTED_ bits for the ACLs' protection). Windows keeps only the explicit
  // ACEs of a written ACL and adds the ones the parent passes on unless it is protected.
  virtual Status SetNamedSecurityInfoW(const std::u16string& objectName, int objectType,
                                       std::uint32_t securityInformation,
                                       const SecurityDescriptor& descriptor) = 0;
};

}  // namespace qoz::port
