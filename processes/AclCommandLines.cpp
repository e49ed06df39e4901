#include "processes/AclCommandLines.h"

#include <optional>
#include <vector>

#include "base/Text.h"
#include "files/FileOperations.h"
#include "processes/RunProgram.h"
#include "processes/StartAsLoggedOnUser.h"

namespace qoz {

namespace {

constexpr std::uint16_t kAclToolResourceId = 10;
constexpr int kShowHidden = 0;  // SW_HIDE

std::optional<std::vector<std::uint8_t>> CarriedTool(RunContext& run) {
  auto bytes = run.port.resources.LoadModuleResource(port::ResourceId::Number(port::kRtRcData),
                                                     port::ResourceId::Number(kAclToolResourceId));
  if (!bytes.ok() || bytes.value.empty()) return std::nullopt;
  return std::move(bytes.value);
}

// Writes the bytes as the file, replacing an old one. Whether all of them were written.
bool WriteToolFile(RunContext& run, const std::u16string& path,
                   const std::vector<std::uint8_t>& tool) {
  port::FileSystem& files = run.port.files;
  if (FileExists(run, path)) {
    (void)UniRemoveFile(run, path);
    run.port.ui.PumpWaitingMessages();
  }
  auto file = files.CreateFileW(path, port::kGenericWrite, 0, port::kCreateAlways,
                                port::kFileAttributeNormal);
  if (!file.ok()) return false;
  auto written = files.WriteFile(file.value, tool.data(), static_cast<std::uint32_t>(tool.size()));
  (void)run.port.system.CloseHandle(file.value);
  return written.ok() && written.value == tool.size();
}

// The entries of the tool's own folder: SYSTEM, Administrators and the owner (OWNER RIGHTS)
// may do everything, Users may read and run what is inside; nothing is inherited.
port::SecurityDescriptor PrivateFolderSecurity() {
  constexpr std::uint8_t kInherit = port::kObjectInheritAce | port::kContainerInheritAce;
  port::SecurityDescriptor descriptor;
  descriptor.dacl = std::vector<port::Ace>{
      {port::kAccessAllowedAceType, kInherit, 0x1F01FF, u"S-1-5-18"},
      {port::kAccessAllowedAceType, kInherit, 0x1F01FF, u"S-1-5-32-544"},
      {port::kAccessAllowedAceType, kInherit, 0x1F01FF, u"S-1-3-4"},
      {port::kAccessAllowedAceType, kInherit, 0x1200A9, u"S-1-5-32-545"},
  };
  descriptor.daclProtected = true;
  return descriptor;
}

// A new folder "QOZACL-<random>" in the temporary folder, protected as above; empty when none
// could be made. A folder that exists already is never used: someone else may own it.
std::u16string MakePrivateFolder(RunContext& run) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto random = run.port.system.RtlGenRandom();
    if (!random.ok()) return u"";
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string name = u"QOZACL-";
    for (int shift = 28; shift >= 0; shift -= 4) name += kDigits[(random.value >> shift) & 0xF];
    const std::u16string folder = run.folders.TempFolder + u"\\" + name;
    if (!run.port.files.CreateDirectoryW(folder).ok()) continue;
    const Status secured = run.port.security.SetNamedSecurityInfoW(
        folder, port::kSeFileObject,
        port::kDaclSecurityInformation | port::kProtectedDaclSecurityInformation,
        PrivateFolderSecurity());
    if (secured.ok()) return folder;
    (void)UniRemoveEmptyFolder(run, folder);
    return u"";
  }
  return u"";
}

// Opens the file so that nobody may change or delete it while the handle is open, and checks
// that it holds exactly the carried tool. The handle, or 0 (nothing open) when it does not.
Handle HoldVerifiedTool(RunContext& run, const std::u16string& path,
                        const std::vector<std::uint8_t>& tool) {
  port::FileSystem& files = run.port.files;
  auto file = files.CreateFileW(path, port::kGenericRead, port::kFileShareRead, port::kOpenExisting,
                                port::kFileAttributeNormal);
  if (!file.ok()) return 0;
  std::vector<std::uint8_t> content(tool.size() + 1);
  std::size_t total = 0;
  while (total < content.size()) {
    auto read = files.ReadFile(file.value, content.data() + total,
                               static_cast<std::uint32_t>(content.size() - total));
    if (!read.ok() || read.value == 0) break;
    total += read.value;
  }
  if (total == tool.size() && std::equal(tool.begin(), tool.end(), content.begin()))
    return file.value;
  (void)run.port.system.CloseHandle(file.value);
  return 0;
}

bool NamesCurrentUser(const std::u16string& arguments) {
  const std::u16string upper = UpperCase(arguments);
  return Contains(upper, u"HKEY_CURRENT_USER") || Contains(upper, u"HKCU");
}

}  // namespace

bool WriteAclTool(RunContext& run) {
  const auto tool = CarriedTool(run);
  if (!tool) return false;
  return WriteToolFile(run, run.folders.TempFolder + u"\\" + kAclToolFileName, *tool);
}

void RunAclCommandLines(RunContext& run) {
  const auto& records = run.definition.AclCommandLines;
  if (records.empty()) return;
  const auto tool = CarriedTool(run);
  if (!tool) return;
  const std::u16string folder = MakePrivateFolder(run);
  const std::u16string toolPath = folder.empty() ? u"" : folder + u"\\" + kAclToolFileName;
  const bool toolWritten = !folder.empty() && WriteToolFile(run, toolPath, *tool);
  const std::u16string& userTemp = run.loggedOnUser.LoggedOnUserTemp;
  const bool userTempIsTemp = EqualsIgnoringCase(userTemp, run.folders.TempFolder);
  const std::u16string userToolPath = userTemp + u"\\" + kAclToolFileName;

  for (const AclCommandLine& record : records) {
    if (record.AclArguments.empty()) continue;
    bool asUser = false;
    std::u16string path = toolPath;
    if (NamesCurrentUser(record.AclArguments) || record.AclImportant) {
      if (run.loggedOnUser.ActForLoggedOnUser && !Trim(run.accounts.ConsoleUserName).empty() &&
          !userTemp.empty()) {
        asUser = true;
        // The user runs the tool with the user's own rights: from the tool's folder when the
        // user shares the temporary folder, else from a copy in the user's.
        if (!userTempIsTemp) {
          path = userToolPath;
          if (!FileExists(run, path)) (void)WriteToolFile(run, path, *tool);
          if (!FileExists(run, path)) continue;
        }
      }
    }
    if (record.AclImportant && !asUser) continue;
    if (path == toolPath && !toolWritten) continue;
    const Handle held = HoldVerifiedTool(run, path, *tool);
    if (held == 0) continue;
    if (asUser)
      (void)StartAsLoggedOnUser(run, path + u" " + record.AclArguments, u"", true, true);
    else
      (void)RunProgram(run, path, record.AclArguments, u"", true, kShowHidden, false,
                       kLaunchShellExecuteEx, 0);
    (void)run.port.system.CloseHandle(held);
  }

  if (!folder.empty()) {
    (void)UniRemoveFile(run, toolPath);
    (void)UniRemoveEmptyFolder(run, folder);
  }
  if (!Trim(userTemp).empty() && !userTempIsTemp) (void)UniRemoveFile(run, userToolPath);
}

}  // namespace qoz
