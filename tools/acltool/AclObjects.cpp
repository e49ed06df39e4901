/*
 * Turns the -on name into the forms the security calls take and lists the objects a pass reaches.
 * ParseRegistryPath matches the first path segment against a fixed table of root spellings, and
 * LongFilePath adds the long-path prefix to absolute file paths. WalkObjects branches on the
 * object type and puts the start first when it takes part. It then recurses through a folder tree
 * with WalkFolder or a key tree with WalkKey, appending to one ObjectWalk. A folder that cannot be
 * listed ends the walk with an exit code, while a subkey that cannot be opened is skipped, so only
 * the start key can fail.
 */
#include "tools/acltool/AclObjects.h"

#include "base/Text.h"
#include "base/WindowsPathText.h"
#include "tools/acltool/AclExitCodes.h"

namespace qoz::acltool {

namespace {

// One accepted spelling of a registry root, with its key, the root word of the named-security
// name, and whether the root may follow a "\\computer\" prefix.
struct RootSpelling {
  std::u16string_view spelling;  // upper-cased
  port::RegKey key;
  std::u16string_view securityName;
  bool remoteAllowed;
};

// Three spellings per root are compared with the upper-cased first segment, so "hklm",
// "HKEY_LOCAL_MACHINE" and "Machine" all give the same key and the name "MACHINE".
constexpr RootSpelling kRoots[] = {
    {u"HKLM", port::kHkeyLocalMachine, u"MACHINE", true},
    {u"HKEY_LOCAL_MACHINE", port::kHkeyLocalMachine, u"MACHINE", true},
    {u"MACHINE", port::kHkeyLocalMachine, u"MACHINE", true},
    {u"HKU", port::kHkeyUsers, u"USERS", true},
    {u"HKEY_USERS", port::kHkeyUsers, u"USERS", true},
    {u"USERS", port::kHkeyUsers, u"USERS", true},
    {u"HKCR", port::kHkeyClassesRoot, u"CLASSES_ROOT", false},
    {u"HKEY_CLASSES_ROOT", port::kHkeyClassesRoot, u"CLASSES_ROOT", false},
    {u"CLASSES_ROOT", port::kHkeyClassesRoot, u"CLASSES_ROOT", false},
    {u"HKCU", port::kHkeyCurrentUser, u"CURRENT_USER", false},
    {u"HKEY_CURRENT_USER", port::kHkeyCurrentUser, u"CURRENT_USER", false},
    {u"CURRENT_USER", port::kHkeyCurrentUser, u"CURRENT_USER", false},
};

bool IsDots(const std::u16string& name) { return name == u"." || name == u".."; }

// Appends the folders, files or both below `folder`, as the recursion asks, depth first: each
// entry is followed at once by what lies below it.
void WalkFolder(AclToolPort& port, const AclRequest& request, const std::u16string& folder,
                ObjectWalk& walk) {
  const bool wantFolders = request.recursion == Recursion::kContainers ||
                           request.recursion == Recursion::kContainersAndObjects;
  const bool wantFiles = request.recursion == Recursion::kObjects ||
                         request.recursion == Recursion::kContainersAndObjects;
  auto first = port.files.FindFirstFileW(folder + u"\\*");
  if (!first.ok()) {
    // An empty or missing folder lists nothing and is no failure; any other error is.
    if (first.error == port::fileerr::kNoMoreFiles || first.error == winerr::kFileNotFound) return;
    walk.exitCode = exitcode::kEnumerationFailed;
    walk.error = first.error;
    return;
  }
  // All entries are gathered and the find handle is closed before any recursion, so only one find
  // handle is open at a time. Any failure of FindNextFileW ends the listing.
  std::vector<port::FindData> entries{first.value.data};
  while (true) {
    auto next = port.files.FindNextFileW(first.value.handle);
    if (!next.ok()) break;
    entries.push_back(next.value);
  }
  (void)port.files.FindClose(first.value.handle);
  for (const port::FindData& entry : entries) {
    if (IsDots(entry.fileName)) continue;
    const std::u16string path = folder + u"\\" + entry.fileName;
    const bool isFolder = (entry.attributes & port::kFileAttributeDirectory) != 0;
    // With kContainers a folder is listed but its files are not; with kObjects folders are still
    // descended into but not listed.
    if (isFolder ? wantFolders : wantFiles) walk.objects.push_back({path, isFolder});
    // Junctions and directory links are not followed.
    if (isFolder && !(entry.attributes & port::kFileAttributeReparsePoint))
      WalkFolder(port, request, path, walk);
    // A failure deeper down also ends this loop, so the error travels back up unchanged.
    if (walk.exitCode != 0) return;
  }
}

// Every subkey below the key, depth first; a subkey that cannot be opened or listed is left
// out, as only the start key's errors count.
void WalkKey(AclToolPort& port, port::RegKey key, const std::u16string& name,
             std::uint32_t viewFlag, ObjectWalk& walk) {
  std::vector<std::u16string> subkeys;
  for (std::uint32_t index = 0;; ++index) {
    auto subkey = port.registry.RegEnumKeyExW(key, index);
    if (!subkey.ok()) break;
    subkeys.push_back(subkey.value);
  }
  for (const std::u16string& subkey : subkeys) {
    const std::u16string childName = name + u"\\" + subkey;
    // A subkey is listed before it is opened, so one that cannot be opened still appears, only
    // without its own subkeys.
    walk.objects.push_back({childName, true});
    auto child = port.registry.RegOpenKeyExW(key, subkey, 0, port::kKeyEnumerateSubKeys | viewFlag);
    if (!child.ok()) continue;
    WalkKey(port, child.value, childName, viewFlag, walk);
    (void)port.registry.RegCloseKey(child.value);
  }
}

}  // namespace

// Example: "\\host\HKLM\Software\" drops "\\host\", finds HKLM and returns exit code 21;
// "hkcu\Env" gives the current-user root, the subkey "Env" and the name "CURRENT_USER\Env".
RegistryPath ParseRegistryPath(const std::u16string& path) {
  RegistryPath result;
  std::u16string rest = path;
  bool remote = false;
  if (StartsWith(rest, u"\\\\")) {
    remote = true;
    const std::size_t end = rest.find(u'\\', 2);
    // A "\\computer" with no further backslash leaves nothing, which then matches no root.
    rest = end == std::u16string::npos ? u"" : rest.substr(end + 1);
  }
  while (!rest.empty() && rest.back() == u'\\') rest.pop_back();
  const std::size_t slash = rest.find(u'\\');
  const std::u16string root = UpperCase(rest.substr(0, slash));
  const std::u16string subKey = slash == std::u16string::npos ? u"" : rest.substr(slash + 1);
  for (const RootSpelling& spelling : kRoots) {
    if (root != spelling.spelling) continue;
    if (remote) {
      result.exitCode = spelling.remoteAllowed ? 21 : exitcode::kBadRegistryPath;
      return result;
    }
    result.root = spelling.key;
    result.subKey = subKey;
    result.securityName = std::u16string(spelling.securityName);
    if (!subKey.empty()) result.securityName += u"\\" + subKey;
    return result;
  }
  result.exitCode = exitcode::kBadRegistryPath;
  return result;
}

// Example: "C:\Data" has a colon at index 1 and a backslash at index 2, so it gets the prefix;
// "C:Data" and "Data\x" do not.
std::u16string LongFilePath(const std::u16string& path) {
  if (HasLongPathPrefix(path)) return path;
  if (StartsWith(path, u"\\\\") || (path.size() >= 3 && path[1] == u':' && path[2] == u'\\'))
    return WithLongPathPrefix(path);
  return path;
}

ObjectWalk WalkObjects(AclToolPort& port, const AclRequest& request, const std::u16string& start,
                       bool childrenOnly) {
  ObjectWalk walk;
  switch (request.type) {
    case ObjectType::kFile: {
      auto attributes = port.files.GetFileAttributesW(start);
      const bool isFolder =
          attributes.ok() && (attributes.value & port::kFileAttributeDirectory) != 0;
      // childrenOnly lists everything below a folder whatever -rec says, and nothing when the
      // start is a file or its attributes cannot be read.
      if (childrenOnly) {
        AclRequest all = request;
        all.recursion = Recursion::kContainersAndObjects;
        if (isFolder) WalkFolder(port, all, start, walk);
        return walk;
      }
      // Without recursion the start is taken as named, even when its attributes cannot be read.
      if (request.recursion == Recursion::kNo) {
        walk.objects.push_back({start, isFolder});
        return walk;
      }
      const bool wantFolders = request.recursion != Recursion::kObjects;
      if (!attributes.ok() || (wantFolders && !isFolder)) {
        walk.exitCode = exitcode::kEnumerationFailed;
        walk.error = attributes.ok() ? winerr::kDirectory : attributes.error;
        return walk;
      }
      // With kObjects a folder start is left out and only what lies below it is listed; a file
      // start is listed alone.
      if (isFolder ? wantFolders : true) walk.objects.push_back({start, isFolder});
      if (isFolder) WalkFolder(port, request, start, walk);
      return walk;
    }
    case ObjectType::kRegistry: {
      // The key to open comes from -on itself, while the names in the list are built from `start`.
      const RegistryPath path = ParseRegistryPath(*request.objectName);
      if (!childrenOnly) walk.objects.push_back({start, true});
      if (!childrenOnly && request.recursion == Recursion::kNo) return walk;
      // The same view flag is used for the start key and, through WalkKey, for every subkey.
      const std::uint32_t viewFlag =
          request.registry32 ? port::kKeyWow64_32Key : port::kKeyWow64_64Key;
      auto key = port.registry.RegOpenKeyExW(path.root, path.subKey, 0,
                                             port::kKeyEnumerateSubKeys | viewFlag);
      if (!key.ok()) {
        walk.exitCode = exitcode::kOpenKeyFailed;
        walk.error = key.error;
        return walk;
      }
      WalkKey(port, key.value, start, viewFlag, walk);
      (void)port.registry.RegCloseKey(key.value);
      return walk;
    }
    // Every type other than file and registry lists at most the start, whatever -rec says.
    default:
      // Services have nothing below them.
      if (!childrenOnly) walk.objects.push_back({start, false});
      return walk;
  }
}

}  // namespace qoz::acltool
