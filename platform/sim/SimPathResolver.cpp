/*
 * Turns the path a process passes into a parsed SimPath in four steps. First a drive-relative
 * "D:x" is expanded from the process's "=D:" variable. Next the System folder is redirected for a
 * 32-bit program on 64-bit Windows. Then SimFileSystem::ParsePath normalises the path against the
 * working folder. Last, a local administrative share is turned back into its drive root.
 */
#include "platform/sim/SimPathResolver.h"

#include "base/Text.h"
#include "platform/SystemFolderRedirection.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// "D:x" on another drive than the working folder's: against the process's folder on drive D.
std::u16string WithDriveFolder(const SimProcess& process, const std::u16string& path) {
  // Only a bare "D:" or "D:name" is rewritten; "D:\x" and "D:/x" are already full.
  if (path.size() < 2 || path[1] != u':' || !IsDriveLetter(path[0])) return path;
  if (path.size() > 2 && (path[2] == u'\\' || path[2] == u'/')) return path;
  const std::u16string drive = UpperCase(path.substr(0, 2));
  // On the working folder's own drive, ParsePath resolves the path against currentDirectory
  // instead.
  if (UpperCase(process.currentDirectory.substr(0, 2)) == drive) return path;
  const auto folder = process.environment.find(u"=" + drive);
  // With no "=D:" variable the path is left for ParsePath as it is.
  if (folder == process.environment.end()) return path;
  std::u16string base = folder->second.second;
  // For example, "=E:" holding "E:\data" and the path "E:x.txt" give "E:\data\x.txt".
  if (base.empty() || base.back() != u'\\') base += u'\\';
  return base + path.substr(2);
}

// The machine's own administrative share of a drive ("\\LOCALHOST\C$") as that drive ("C:").
void MapAdministrativeShare(const SimMachine& machine, SimPath& path) {
  const std::u16string& root = path.root;
  const std::size_t serverEnd = root.find(u'\\', 2);
  if (root.size() < 2 || root[0] != u'\\' || serverEnd == std::u16string::npos) return;
  const std::u16string server = root.substr(2, serverEnd - 2);
  const std::u16string share = root.substr(serverEnd + 1);
  const bool local =
      server == u"LOCALHOST" || server == u"127.0.0.1" || server == UpperCase(machine.computerName);
  // The server name is compared case-sensitively. For example, "\\LOCALHOST\C$" becomes "C:",
  // while "\\LOCALHOST\DATA" is left unchanged.
  if (local && share.size() == 2 && IsDriveLetter(share[0]) && share[1] == u'$')
    path.root = share.substr(0, 1) + u":";
}

}  // namespace

Result<SimPath> ResolvePath(SimProcess& process, const std::u16string& path,
                            const SimPathRules& rules) {
  SimMachine& machine = process.machine();
  std::u16string seen = WithDriveFolder(process, path);
  // Only a 32-bit program on 64-bit Windows has its System folder redirected.
  if (rules.redirected && machine.Is64Bit() && !process.is64BitImage && !process.redirectionOff) {
    const auto root = machine.environment.find(u"SYSTEMROOT");
    if (root != machine.environment.end())
      seen = port::RedirectSystemFolder(seen, root->second.second);
  }
  auto parsed = machine.Files().ParsePath(seen, process.currentDirectory, rules.maxLength,
                                          rules.wildcards, rules.tooLongError);
  if (parsed.ok()) MapAdministrativeShare(machine, parsed.value);
  return parsed;
}

std::u16string FullPath(const SimPath& path) {
  std::u16string full = path.root;
  for (const std::u16string& name : path.parts) full += u"\\" + name;
  // A root alone gets a trailing backslash, so a drive root prints as "C:\".
  if (path.parts.empty()) full += u"\\";
  return full;
}

}  // namespace qoz::sim
