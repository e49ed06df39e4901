// Win32Security's accounts and object security: SID strings, account lookups on the local
// machine, and security descriptors read and written through the named-security calls,
// converted between the binary form and port::SecurityDescriptor.
#include <memory>
#include <vector>

#include "platform/win32/Win32Security.h"
#include "platform/win32/WindowsHeaders.h"
// clang-format off
#include <aclapi.h>
#include <sddl.h>
// clang-format on

namespace qoz::win32 {

namespace {

// The SID conversions and GetNamedSecurityInfoW hand out LocalAlloc memory; LocalSid owns a binary
// SID this way.
struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};
using LocalSid = std::unique_ptr<void, LocalFreeDeleter>;

// ERROR_NOT_SUPPORTED: an ACL holds an entry this form cannot carry (an object or callback
// ACE); writing the ACL back would lose it, so it is not read at all.
constexpr DWORD kNotSupported = 50;

// The string comes back in LocalAlloc memory and is copied out before it is freed.
Result<std::u16string> SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text))
    return Result<std::u16string>::Failure(::GetLastError());
  std::u16string result = FromWide(text, wcslen(text));
  ::LocalFree(text);
  return Result<std::u16string>::Success(std::move(result));
}

// The LocalSid frees the SID when dropped, so a caller must keep it alive until the API that reads
// the SID returns.
Result<LocalSid> BinarySid(const std::u16string& text) {
  PSID sid = nullptr;
  if (!::ConvertStringSidToSidW(Wide(text), &sid))
    return Result<LocalSid>::Failure(::GetLastError());
  return Result<LocalSid>::Success(LocalSid(sid));
}

// Reads the ACL's entries: 0, or the error (ERROR_NOT_SUPPORTED for an entry of another kind).
DWORD ReadAcl(const ACL* acl, std::vector<port::Ace>& aces) {
  // A failure stops the walk with entries already pushed left in aces; every caller then returns a
  // Failure and drops the partly filled descriptor.
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(const_cast<ACL*>(acl), i, &entry)) return ::GetLastError();
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    // Any other type, such as an object or callback ACE, fails the whole read instead of being
    // skipped.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE &&
        header->AceType != SYSTEM_AUDIT_ACE_TYPE)
      return kNotSupported;
    // The three kinds share one layout: header, mask, SID.
    const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    // SidStart is the first DWORD of the SID stored inline in the ACE, so its address is the SID's
    // address.
    auto sid = SidText(const_cast<DWORD*>(&ace->SidStart));
    if (!sid.ok()) return sid.error;
    aces.push_back({header->AceType, header->AceFlags, ace->Mask, std::move(sid.value)});
  }
  return ERROR_SUCCESS;
}

// Builds an ACL of the entries in the buffer: 0, or the error.
DWORD BuildAcl(const std::vector<port::Ace>& aces, std::vector<unsigned char>& buffer, PACL& acl) {
  // The binary SIDs are kept in sids until the second loop adds them to the ACL.
  std::vector<LocalSid> sids;
  DWORD size = sizeof(ACL);
  for (const port::Ace& ace : aces) {
    auto sid = BinarySid(ace.sid);
    if (!sid.ok()) return sid.error;
    // sizeof(ACCESS_ALLOWED_ACE) already counts SidStart's DWORD, so it is subtracted before the
    // whole SID is added: with a 12-byte SID that is 12 - 4 + 12 = 20 bytes, after the 8-byte ACL
    // header.
    size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(sid.value.get());
    sids.push_back(std::move(sid.value));
  }
  // Rounds up to a multiple of 4, as the ACL size must be DWORD-aligned: 30 becomes 32 and 28
  // stays 28.
  size = (size + 3) & ~3u;
  // The vector owns the ACL memory and acl points into it, so buffer must outlive every use of
  // acl.
  buffer.assign(size, 0);
  acl = reinterpret_cast<PACL>(buffer.data());
  if (!::InitializeAcl(acl, size, ACL_REVISION)) return ::GetLastError();
  for (std::size_t i = 0; i < aces.size(); ++i) {
    const port::Ace& ace = aces[i];
    // Only the inheritance bits and INHERITED_ACE are passed as flags; the audit success and
    // failure bits go to AddAuditAccessAceEx as its two booleans.
    const BYTE inheritance = ace.flags & (VALID_INHERIT_FLAGS | INHERITED_ACE);
    BOOL added = FALSE;
    // Any type other than allowed or denied is written as an audit ACE.
    if (ace.type == port::kAccessAllowedAceType)
      added = ::AddAccessAllowedAceEx(acl, ACL_REVISION, inheritance, ace.mask, sids[i].get());
    else if (ace.type == port::kAccessDeniedAceType)
      added = ::AddAccessDeniedAceEx(acl, ACL_REVISION, inheritance, ace.mask, sids[i].get());
    else
      added = ::AddAuditAccessAceEx(acl, ACL_REVISION, inheritance, ace.mask, sids[i].get(),
                                    (ace.flags & SUCCESSFUL_ACCESS_ACE_FLAG) != 0,
                                    (ace.flags & FAILED_ACCESS_ACE_FLAG) != 0);
    if (!added) return ::GetLastError();
  }
  return ERROR_SUCCESS;
}

}  // namespace

// Passes the text through the binary form and back, so the answer is the canonical SID string and
// invalid text fails with the conversion's error.
Result<std::u16string> Win32Security::ConvertStringSidToSidW(const std::u16string& text) {
  auto sid = BinarySid(text);
  if (!sid.ok()) return Result<std::u16string>::Failure(sid.error);
  return SidText(sid.value.get());
}

Result<port::AccountInfo> Win32Security::LookupAccountNameW(const std::u16string& name) {
  using R = Result<port::AccountInfo>;
  // Fixed buffers are used: SECURITY_MAX_SID_SIZE fits any SID, and a domain name longer than 512
  // characters fails with the API's error, as no second sized call is made.
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(sid);
  wchar_t domain[512];
  DWORD domainChars = 512;
  SID_NAME_USE use{};
  if (!::LookupAccountNameW(nullptr, Wide(name), sid, &sidSize, domain, &domainChars, &use))
    return R::Failure(::GetLastError());
  auto text = SidText(sid);
  if (!text.ok()) return R::Failure(text.error);
  const std::size_t slash = name.rfind(u'\\');
  return R::Success({text.value, slash == std::u16string::npos ? name : name.substr(slash + 1),
                     FromWide(domain, wcslen(domain))});
}

Result<port::AccountInfo> Win32Security::LookupAccountSidW(const std::u16string& sidText) {
  using R = Result<port::AccountInfo>;
  auto sid = BinarySid(sidText);
  if (!sid.ok()) return R::Failure(sid.error);
  wchar_t name[512];
  DWORD nameChars = 512;
  wchar_t domain[512];
  DWORD domainChars = 512;
  SID_NAME_USE use{};
  if (!::LookupAccountSidW(nullptr, sid.value.get(), name, &nameChars, domain, &domainChars, &use))
    return R::Failure(::GetLastError());
  // Converting the binary SID back gives the canonical text, whatever form the input had.
  auto canonical = SidText(sid.value.get());
  return R::Success(
      {canonical.value, FromWide(name, wcslen(name)), FromWide(domain, wcslen(domain))});
}

Result<port::SecurityDescriptor> Win32Security::GetNamedSecurityInfoW(
    const std::u16string& objectName, int objectType, std::uint32_t securityInformation) {
  using R = Result<port::SecurityDescriptor>;
  PSID owner = nullptr;
  PSID group = nullptr;
  PACL dacl = nullptr;
  PACL sacl = nullptr;
  // The four parts point into raw, so they are valid only while descriptorMemory lives.
  PSECURITY_DESCRIPTOR raw = nullptr;
  const DWORD error =
      ::GetNamedSecurityInfoW(Wide(objectName), static_cast<SE_OBJECT_TYPE>(objectType),
                              securityInformation, &owner, &group, &dacl, &sacl, &raw);
  if (error != ERROR_SUCCESS) return R::Failure(error);
  const std::unique_ptr<void, LocalFreeDeleter> descriptorMemory(raw);
  port::SecurityDescriptor descriptor;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!::GetSecurityDescriptorControl(raw, &control, &revision))
    return R::Failure(::GetLastError());
  // The protected flags come from the descriptor's control bits and not from the ACLs themselves.
  descriptor.daclProtected = (control & SE_DACL_PROTECTED) != 0;
  descriptor.saclProtected = (control & SE_SACL_PROTECTED) != 0;
  if (owner != nullptr) {
    auto text = SidText(owner);
    if (!text.ok()) return R::Failure(text.error);
    descriptor.owner = text.value;
  }
  if (group != nullptr) {
    auto text = SidText(group);
    if (!text.ok()) return R::Failure(text.error);
    descriptor.group = text.value;
  }
  // When the DACL was asked for, a null one becomes an empty optional, kept apart from an empty
  // entry list; when it was not asked for, the descriptor gets an empty list.
  if (securityInformation & DACL_SECURITY_INFORMATION) {
    if (dacl == nullptr) {
      descriptor.dacl.reset();  // a NULL DACL
    } else {
      descriptor.dacl = std::vector<port::Ace>{};
      if (const DWORD failed = ReadAcl(dacl, *descriptor.dacl)) return R::Failure(failed);
    }
  } else {
    descriptor.dacl = std::vector<port::Ace>{};
  }
  // A SACL that was not asked for, or that is absent, leaves the descriptor's sacl list empty.
  if ((securityInformation & SACL_SECURITY_INFORMATION) && sacl != nullptr)
    if (const DWORD failed = ReadAcl(sacl, descriptor.sacl)) return R::Failure(failed);
  return R::Success(std::move(descriptor));
}

Status Win32Security::SetNamedSecurityInfoW(const std::u16string& objectName, int objectType,
                                            std::uint32_t securityInformation,
                                            const port::SecurityDescriptor& descriptor) {
  LocalSid owner;
  LocalSid group;
  // Owner and group are converted only when their bits are set; otherwise null is passed and the
  // descriptor's strings are not read.
  if (securityInformation & OWNER_SECURITY_INFORMATION) {
    auto sid = BinarySid(descriptor.owner);
    if (!sid.ok()) return Status::Failure(sid.error);
    owner = std::move(sid.value);
  }
  if (securityInformation & GROUP_SECURITY_INFORMATION) {
    auto sid = BinarySid(descriptor.group);
    if (!sid.ok()) return Status::Failure(sid.error);
    group = std::move(sid.value);
  }
  std::vector<unsigned char> daclBuffer;
  std::vector<unsigned char> saclBuffer;
  PACL dacl = nullptr;
  PACL sacl = nullptr;
  // With the DACL bit set, an empty optional leaves dacl null, which writes a NULL DACL, while an
  // empty vector writes an ACL with no entries.
  if ((securityInformation & DACL_SECURITY_INFORMATION) && descriptor.dacl)
    if (const DWORD failed = BuildAcl(*descriptor.dacl, daclBuffer, dacl))
      return Status::Failure(failed);
  // Unlike the DACL, the SACL is always built when asked for, so an empty list writes an empty
  // SACL.
  if (securityInformation & SACL_SECURITY_INFORMATION)
    if (const DWORD failed = BuildAcl(descriptor.sacl, saclBuffer, sacl))
      return Status::Failure(failed);
  // A local copy provides the writable string that the API's non-const name parameter is given.
  std::u16string name = objectName;
  const DWORD error = ::SetNamedSecurityInfoW(
      const_cast<wchar_t*>(Wide(name)), static_cast<SE_OBJECT_TYPE>(objectType),
      securityInformation, owner.get(), group.get(), dacl, sacl);
  return error == ERROR_SUCCESS ? Status::Success() : Status::Failure(error);
}

}  // namespace qoz::win32
