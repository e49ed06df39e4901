#include "files/DeletionGuard.h"

#include <algorithm>

#include "base/Text.h"
#include "core/Environment.h"
#include "core/ScopedHandles.h"
#include "core/SystemFolders.h"
#include "core/UninstallLog.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/LongPaths.h"

namespace qoz {
namespace {

// The known folders of a profile, by their standard names (Vista on, then 2000 and XP).
constexpr const char16_t* kProfileFolders[] = {
    u"Desktop",
    u"Documents",
    u"Downloads",
    u"Pictures",
    u"Music",
    u"Videos",
    u"Favorites",
    u"Saved Games",
    u"Contacts",
    u"Links",
    u"Searches",
    u"3D Objects",
    u"OneDrive",
    u"AppData",
    u"AppData\\Local",
    u"AppData\\LocalLow",
    u"AppData\\Roaming",
    u"AppData\\Local\\Temp",
    u"AppData\\Roaming\\Microsoft\\Windows\\Start Menu",
    u"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
    u"My Documents",
    u"My Documents\\My Music",
    u"My Documents\\My Pictures",
    u"My Documents\\My Videos",
    u"Application Data",
    u"Local Settings",
    u"Local Settings\\Application Data",
    u"Local Settings\\Temp",
    u"Start Menu",
    u"Start Menu\\Programs",
};

// The folders of a profile that hold the user's own content, by the names Windows gives them:
// Vista on (OneDrive from 8.1, 3D Objects from 10), then 2000 and XP, whose shared profile
// ("All Users") has Desktop and Documents as well.
constexpr const char16_t* kUserContentNames[] = {
    u"Desktop",
    u"Documents",
    u"Downloads",
    u"Pictures",
    u"Music",
    u"Videos",
    u"Saved Games",
    u"Contacts",
    u"Links",
    u"Favorites",
    u"Searches",
    u"3D Objects",
    u"OneDrive",
    u"My Documents",
    u"My Documents\\My Music",
    u"My Documents\\My Pictures",
    u"My Documents\\My Videos",
};

// The shell folders of the user's content, wherever they were moved to.
constexpr std::int32_t kUserContentShellFolders[] = {
    port::kCsidlPersonal,        port::kCsidlDesktopDirectory, port::kCsidlCommonDesktop,
    port::kCsidlCommonDocuments, port::kCsidlFavorites,        port::kCsidlMyMusic,
    port::kCsidlMyVideo,         port::kCsidlMyPictures,       port::kCsidlCommonMusic,
    port::kCsidlCommonPictures,  port::kCsidlCommonVideo,
};

// The folders of Windows under the system drive, by their standard names.
constexpr const char16_t* kDriveFolders[] = {
    u"Windows",
    u"Program Files",
    u"Program Files (x86)",
    u"ProgramData",
    u"Users",
    u"Documents and Settings",
    u"ProgramData\\Microsoft\\Windows\\Start Menu",
    u"ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
};

// The shell folders asked for by CSIDL.
constexpr std::int32_t kShellFolders[] = {
    port::kCsidlWindows,          port::kCsidlSystem,          port::kCsidlFonts,
    port::kCsidlCommonAppData,    port::kCsidlLocalAppData,    port::kCsidlProfile,
    port::kCsidlPrograms,         port::kCsidlPersonal,        port::kCsidlStartMenu,
    port::kCsidlDesktopDirectory, port::kCsidlCommonStartMenu, port::kCsidlCommonPrograms,
    port::kCsidlCommonDesktop,    port::kCsidlAppData,         port::kCsidlProgramFiles,
    port::kCsidlProgramFilesX86,  port::kCsidlCommonDocuments,
};

// The environment variables that name folders of Windows or of the user.
constexpr const char16_t* kFolderVariables[] = {
    u"SystemRoot",
    u"windir",
    u"ProgramFiles",
    u"ProgramFiles(x86)",
    u"ProgramW6432",
    u"CommonProgramFiles",
    u"CommonProgramFiles(x86)",
    u"ProgramData",
    u"ALLUSERSPROFILE",
    u"PUBLIC",
    u"USERPROFILE",
    u"APPDATA",
    u"LOCALAPPDATA",
    u"TEMP",
    u"TMP",
};

std::u16string Parent(const std::u16string& comparable) {
  const std::size_t separator = comparable.rfind(u'\\');
  return separator == std::u16string::npos ? std::u16string() : comparable.substr(0, separator);
}

// "C:" or "\\SERVER\SHARE" (comparable form), or no path at all.
bool IsRoot(const std::u16string& comparable) {
  if (comparable.size() <= 2) return true;
  if (!StartsWith(comparable, u"\\\\")) return false;
  const std::size_t server = comparable.find(u'\\', 2);
  return server == std::u16string::npos ||
         comparable.find(u'\\', server + 1) == std::u16string::npos;
}

// The subfolders of `folder` (comparable form), junctions included.
std::vector<std::u16string> Subfolders(RunContext& run, const std::u16string& folder) {
  std::vector<std::u16string> found;
  std::uint32_t seen = 0;
  for (const port::FindData& entry : ReadFolder(run, folder + u"\\", seen))
    if (entry.attributes & port::kFileAttributeDirectory)
      found.push_back(folder + u"\\" + UpperCase(entry.fileName));
  return found;
}

bool IsWildcardName(const std::u16string& name) {
  return name.find_first_of(u"*?") != std::u16string::npos;
}

std::u16string WithoutTrailingDotsAndBlanks(std::u16string name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  return name;
}

// The root of a path and its names: "C:" or "\\SERVER\SHARE", then each name; an
// administrative share "\\server\X$" becomes its drive "X:".
void SplitRoot(const std::u16string& full, std::u16string& root,
               std::vector<std::u16string>& names) {
  std::size_t namesFrom = 0;
  if (StartsWith(full, u"\\\\")) {
    const std::size_t server = full.find(u'\\', 2);
    const std::size_t share =
        server == std::u16string::npos ? server : full.find(u'\\', server + 1);
    const std::u16string shareName =
        server == std::u16string::npos ? u"" : full.substr(server + 1, share - server - 1);
    if (shareName.size() == 2 && shareName[1] == u'$')
      root = UpperCase(shareName.substr(0, 1)) + u":";
    else
      root = full.substr(0, share);
    namesFrom = share == std::u16string::npos ? full.size() : share + 1;
  } else {
    root = full.substr(0, std::min<std::size_t>(2, full.size()));
    namesFrom = std::min<std::size_t>(3, full.size());
  }
  std::size_t from = namesFrom;
  while (from < full.size()) {
    std::size_t end = full.find(u'\\', from);
    if (end == std::u16string::npos) end = full.size();
    names.push_back(full.substr(from, end - from));
    from = end + 1;
  }
}

}  // namespace

bool HasDotSegments(const std::u16string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string::npos) end = path.size();
    const std::u16string_view name = std::u16string_view(path).substr(start, end - start);
    if (name == u"." || name == u"..") return true;
    start = end + 1;
  }
  return false;
}

ResolvedPath ResolvePath(RunContext& run, const std::u16string& path) {
  std::u16string full = Trim(path);
  for (char16_t& c : full)
    if (c == u'/') c = u'\\';
  if (StartsWith(UpperCase(full), u"\\\\?\\UNC\\"))
    full = u"\\\\" + full.substr(8);
  else if (StartsWith(full, u"\\\\?\\") || StartsWith(full, u"\\\\.\\"))
    full = full.substr(4);

  std::u16string root;
  std::vector<std::u16string> written;
  SplitRoot(full, root, written);
  std::vector<std::u16string> names;
  for (const std::u16string& each : written) {
    if (each == u"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    const std::u16string name = IsWildcardName(each) ? each : WithoutTrailingDotsAndBlanks(each);
    if (name.empty()) continue;
    names.push_back(name);
  }

  ResolvedPath resolved;
  resolved.path = root;
  bool onDisk = true;
  for (const std::u16string& name : names) {
    const std::u16string next = resolved.path + u"\\" + name;
    if (onDisk && !IsWildcardName(name)) {
      auto found = run.port.files.FindFirstFileW(LongPathForm(run.files, next, kAlwaysLongPath));
      if (found.ok()) {
        const ScopedFindHandle search(run.port.files, found.value.handle);
        resolved.path += u"\\" + found.value.data.fileName;
        if ((found.value.data.attributes & port::kFileAttributeReparsePoint) &&
            !resolved.throughReparsePoint) {
          resolved.throughReparsePoint = true;
          resolved.reparsePoint = resolved.path;
        }
        continue;
      }
    }
    onDisk = false;
    resolved.path = next;
  }
  return resolved;
}

std::u16string ComparablePath(const std::u16string& path) {
  std::u16string text = path;
  for (char16_t& c : text)
    if (c == u'/') c = u'\\';
  if (StartsWith(text, u"\\\\?\\UNC\\"))
    text = u"\\\\" + text.substr(8);
  else if (StartsWith(text, u"\\\\?\\"))
    text = text.substr(4);
  while (!text.empty() && text.back() == u'\\') text.pop_back();
  return UpperCase(text);
}

bool IsInsideFolder(const std::u16string& path, const std::u16string& folder) {
  const std::u16string inner = ComparablePath(path);
  const std::u16string outer = ComparablePath(folder);
  if (outer.empty() || !StartsWith(inner, outer)) return false;
  return inner.size() == outer.size() || inner[outer.size()] == u'\\';
}

namespace {

// The drive of the first folder found (the Windows folder's), else %SystemDrive%, else C:.
std::u16string SystemDriveOf(RunContext& run, const std::vector<std::u16string>& found) {
  std::u16string drive = GetEnvironmentText(run.port.system, u"SystemDrive");
  if (!found.empty() && found.front().size() >= 2 && found.front()[1] == u':')
    drive = found.front().substr(0, 2);
  if (ComparablePath(drive).size() != 2) drive = u"C:";
  return drive;
}

// The folders that hold the profiles (comparable form): the standard ones of the drive and the
// one that holds this user's profile.
std::vector<std::u16string> ProfileRoots(RunContext& run, const std::u16string& drive) {
  std::vector<std::u16string> roots = {ComparablePath(drive + u"\\Users"),
                                       ComparablePath(drive + u"\\Documents and Settings")};
  const std::u16string profile =
      ComparablePath(KnownFolderPath(run.port.folders, port::kCsidlProfile));
  if (!IsRoot(profile)) roots.push_back(Parent(profile));
  const std::u16string userProfile =
      ComparablePath(GetEnvironmentText(run.port.system, u"USERPROFILE"));
  if (!IsRoot(userProfile)) roots.push_back(Parent(userProfile));
  std::erase_if(roots, IsRoot);
  return roots;
}

std::vector<std::u16string> FindProtectedFolders(RunContext& run) {
  std::vector<std::u16string> folders;
  auto add = [&](const std::u16string& path) {
    const std::u16string comparable = ComparablePath(Trim(path));
    if (!comparable.empty()) folders.push_back(comparable);
  };
  const SystemFolders& known = run.folders;
  for (const std::u16string* path :
       {&known.WindowsFolder, &known.SystemFolder, &known.SysWow64Folder, &known.TempFolder,
        &known.FontsFolder, &known.CommonAppDataFolder, &known.LocalAppDataFolder,
        &known.ProgramFilesFolder})
    add(*path);
  for (const std::int32_t csidl : kShellFolders) add(KnownFolderPath(run.port.folders, csidl));
  add(TempFolderPath(run.port.folders));
  add(SysWow64FolderPath(run.port.folders));
  for (const char16_t* name : kFolderVariables) add(GetEnvironmentText(run.port.system, name));

  // The standard folders of the system drive (the Windows folder's, else C:).
  const std::u16string drive = SystemDriveOf(run, folders);
  for (const char16_t* name : kDriveFolders) add(drive + u"\\" + name);

  // Every profile under each profiles root: the root's folders and their known folders.
  for (const std::u16string& root : ProfileRoots(run, drive)) {
    add(root);
    for (const std::u16string& each : Subfolders(run, root)) {
      add(each);
      for (const char16_t* name : kProfileFolders) add(each + u"\\" + name);
    }
  }
  return folders;
}

}  // namespace

const std::vector<std::u16string>& ProtectedFolders(RunContext& run) {
  if (!run.files.ProtectedFolders) run.files.ProtectedFolders = FindProtectedFolders(run);
  return *run.files.ProtectedFolders;
}

namespace {

std::vector<std::u16string> FindUserContentFolders(RunContext& run) {
  std::vector<std::u16string> folders;
  auto add = [&](const std::u16string& path) {
    const std::u16string comparable = ComparablePath(Trim(path));
    if (!IsRoot(comparable)) folders.push_back(comparable);
  };
  for (const std::int32_t csidl : kUserContentShellFolders)
    add(KnownFolderPath(run.port.folders, csidl));
  for (const std::u16string& root : ProfileRoots(run, SystemDriveOf(run, ProtectedFolders(run))))
    for (const std::u16string& each : Subfolders(run, root))
      for (const char16_t* name : kUserContentNames) add(each + u"\\" + name);
  return folders;
}

}  // namespace

bool IsInUsersOwnFolder(RunContext& run, const std::u16string& path) {
  if (!run.files.UserContentFolders) run.files.UserContentFolders = FindUserContentFolders(run);
  const std::vector<std::u16string>& userFolders = *run.files.UserContentFolders;
  const std::u16string resolved = ResolvePath(run, path).path;
  auto insideAny = [&](const std::vector<std::u16string>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::u16string& folder) {
      return !Trim(folder).empty() &&
             (IsInsideFolder(path, folder) || IsInsideFolder(resolved, folder));
    });
  };
  if (!insideAny(userFolders)) return false;
  for (const std::u16string& created : run.SetupCreatedFolders)
    if (!Trim(created).empty() &&
        (IsInsideFolder(path, created) || IsInsideFolder(resolved, ResolvePath(run, created).path)))
      return false;
  return true;
}

bool IsProtectedAmong(const std::vector<std::u16string>& protectedFolders,
                      const std::u16string& folder) {
  const std::u16string comparable = ComparablePath(folder);
  if (IsRoot(comparable)) return true;
  for (const std::u16string& protectedFolder : protectedFolders)
    if (IsInsideFolder(protectedFolder, comparable)) return true;
  return false;
}

bool IsProtectedFolder(RunContext& run, const std::u16string& folder) {
  return IsProtectedAmong(ProtectedFolders(run), folder);
}

namespace {

// The folder as written and where it leads are both outside every protected folder, and
// nothing on the way to it is a junction or link.
bool IsOrdinaryFolder(RunContext& run, const std::vector<std::u16string>& protectedFolders,
                      const std::u16string& folder) {
  if (IsProtectedAmong(protectedFolders, folder)) return false;
  const ResolvedPath resolved = ResolvePath(run, folder);
  return !resolved.throughReparsePoint && !IsProtectedAmong(protectedFolders, resolved.path);
}

bool Refuse(RunContext& run, const std::u16string& what) {
  run.files.RefusedDeletions.push_back(what);
  NoteInJournal(run, journal::Action::kRefusedByGuard, what);
  return false;
}

}  // namespace

bool MayDeleteUnder(RunContext& run, const std::u16string& root, const std::u16string& what) {
  const std::u16string& programFolder = run.question.ActualCurDir;
  const std::vector<std::u16string>& protectedFolders = ProtectedFolders(run);
  const bool allowed =
      IsOrdinaryFolder(run, protectedFolders, root) && !IsReparsePoint(run, root) &&
      !IsInUsersOwnFolder(run, root) &&
      (Trim(programFolder).empty() || IsOrdinaryFolder(run, protectedFolders, programFolder));
  return allowed || Refuse(run, what);
}

bool MayRemoveNamedFolder(RunContext& run, const std::u16string& folder) {
  const bool allowed = !HasDotSegments(folder) && !IsReparsePoint(run, folder) &&
                       IsOrdinaryFolder(run, ProtectedFolders(run), folder);
  return allowed || Refuse(run, folder);
}

bool MaySweepFile(RunContext& run, const SharedFileCounts& counts, const std::u16string& file) {
  return !counts.Counts(run, file) || Refuse(run, file);
}

}  // namespace qoz
