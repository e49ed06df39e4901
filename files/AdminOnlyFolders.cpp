#include "files/AdminOnlyFolders.h"

#include <cstdint>
#include <vector>

#include "base/Text.h"
#include "core/ScopedHandles.h"
#include "files/FileOperations.h"
#include "files/LongPaths.h"

namespace qoz {
namespace {

constexpr char16_t kSystemSid[] = u"S-1-5-18";
constexpr char16_t kAdministratorsSid[] = u"S-1-5-32-544";
constexpr char16_t kUsersSid[] = u"S-1-5-32-545";
constexpr char16_t kTrustedInstallerSid[] =
    u"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

constexpr std::uint32_t kFullControl = 0x1F01FF;
constexpr std::uint32_t kReadAndExecute = 0x1200A9;

// The rights that let an account change a folder or file: write data or add a file, append
// or add a folder, delete a child, delete, change the entries or the owner, and the generic
// forms that hold them.
constexpr std::uint32_t kChangingRights =
    0x0002 | 0x0004 | 0x0040 | 0x00010000 | 0x00040000 | 0x00080000 | 0x10000000 | 0x40000000;

// SYSTEM, Administrators, TrustedInstaller, and the account this program runs as when it
// runs with an administrator's rights (Windows may make it the owner of what it creates).
std::vector<std::u16string> AdministrativeAccounts(RunContext& run) {
  std::vector<std::u16string> accounts = {kSystemSid, kAdministratorsSid, kTrustedInstallerSid};
  const auto admin = run.port.accounts.IsUserAnAdmin();
  if (!admin.ok() || !admin.value) return accounts;
  const auto name = run.port.accounts.GetUserNameExW(port::kNameSamCompatible, 512);
  if (!name.ok()) return accounts;
  const auto account = run.port.security.LookupAccountNameW(CutAtNul(name.value));
  if (account.ok()) accounts.push_back(account.value.sid);
  return accounts;
}

bool IsAmong(const std::vector<std::u16string>& accounts, const std::u16string& sid) {
  for (const std::u16string& account : accounts)
    if (EqualsIgnoringCase(account, sid)) return true;
  return false;
}

bool OthersCanChange(const port::SecurityDescriptor& descriptor,
                     const std::vector<std::u16string>& administrative) {
  if (!descriptor.dacl) return true;  // a NULL DACL lets everyone do everything
  for (const port::Ace& ace : *descriptor.dacl) {
    if (ace.type != port::kAccessAllowedAceType) continue;
    if (ace.flags & port::kInheritOnlyAce) continue;  // for what is created inside only
    if ((ace.mask & kChangingRights) != 0 && !IsAmong(administrative, ace.sid)) return true;
  }
  return false;
}

port::Ace Allow(const char16_t* sid, std::uint32_t mask) {
  port::Ace ace;
  ace.type = port::kAccessAllowedAceType;
  ace.flags = port::kObjectInheritAce | port::kContainerInheritAce;
  ace.mask = mask;
  ace.sid = sid;
  return ace;
}

}  // namespace

bool IsAdminOnly(RunContext& run, const std::u16string& path) {
  if (IsReparsePoint(run, path)) return false;
  const auto read = run.port.security.GetNamedSecurityInfoW(
      path, port::kSeFileObject, port::kOwnerSecurityInformation | port::kDaclSecurityInformation);
  if (!read.ok()) return false;
  const std::vector<std::u16string> administrative = AdministrativeAccounts(run);
  return IsAmong(administrative, read.value.owner) && !OthersCanChange(read.value, administrative);
}

bool MakeAdminOnly(RunContext& run, const std::u16string& folder) {
  port::SecurityDescriptor descriptor;
  descriptor.owner = kAdministratorsSid;
  descriptor.dacl =
      std::vector<port::Ace>{Allow(kAdministratorsSid, kFullControl),
                             Allow(kSystemSid, kFullControl), Allow(kUsersSid, kReadAndExecute)};
  descriptor.daclProtected = true;
  const std::uint32_t entries =
      port::kDaclSecurityInformation | port::kProtectedDaclSecurityInformation;
  // An account that may not give the folder to Administrators still protects its entries.
  if (run.port.security
          .SetNamedSecurityInfoW(folder, port::kSeFileObject,
                                 port::kOwnerSecurityInformation | entries, descriptor)
          .ok())
    return true;
  return run.port.security.SetNamedSecurityInfoW(folder, port::kSeFileObject, entries, descriptor)
      .ok();
}

bool CreateAdminOnlyFolder(RunContext& run, const std::u16string& folder) {
  if (!UniCreateFolder(run, folder)) return false;
  (void)MakeAdminOnly(run, folder);
  return IsAdminOnly(run, folder);
}

bool UseAdminOnlyFolder(RunContext& run, const std::u16string& folder) {
  if (IsReparsePoint(run, folder)) return false;
  if (PathKind(run, folder) == 0) return CreateAdminOnlyFolder(run, folder);
  return FolderExistsStrict(run, folder) && IsAdminOnly(run, folder);
}

bool CanOpenForReading(RunContext& run, const std::u16string& path) {
  if (IsReparsePoint(run, path)) return false;
  const auto opened = run.port.files.CreateFileW(
      LongPathForm(run.files, path, kLongPathThreshold), port::kGenericRead,
      port::kFileShareRead | port::kFileShareWrite | port::kFileShareDelete, port::kOpenExisting,
      port::kFileAttributeNormal);
  if (!opened.ok()) return false;
  const ScopedHandle file(run.port.system, opened.value);
  return true;
}

}  // namespace qoz
