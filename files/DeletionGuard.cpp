/*
 * Decides which paths a removal may touch and records every refusal. Protected folders and the
 * user's content folders are gathered once per run and kept in run.files. The protected ones are
 * Windows, shell and environment folders, the system drive's standard folders, and every profile
 * with its known folders. ResolvePath turns a written path into its on-disk spelling and notes the
 * first junction or link on the way, so checks see both the written and the actual place. Every
 * refusal goes through RecordRefusal, which answers false, while DeletionGuard caches resolved
 * folders and user-folder answers for its own life.
 */
#include "files/DeletionGuard.h"

#include <algorithm>

#include "base/Text.h"
#include "core/Environment.h"
#include "core/ScopedHandles.h"
#include "core/SystemFolders.h"
#include "core/UninstallLog.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/InstallationTime.h"
#include "files/LongPaths.h"
#include "files/PlatformBookkeeping.h"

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

// The subfolders of `folder` (comparable form), junctions included.
std::vector<std::u16string> Subfolders(RunContext& run, const std::u16string& folder) {
  std::vector<std::u16string> found;
  std::uint32_t seen = 0;
  // Only the folder attribute is tested, so junctions are listed too. Names are upper-cased to
  // match the comparable form of `folder`.
  for (const port::FindData& entry : ReadFolder(run, folder + u"\\", seen))
    if (entry.attributes & port::kFileAttributeDirectory)
      found.push_back(folder + u"\\" + UpperCase(entry.fileName));
  return found;
}

// A name holding * or ? is a pattern and is never looked up on disk.
bool IsWildcardName(const std::u16string& name) {
  return name.find_first_of(u"*?") != std::u16string::npos;
}

std::u16string WithoutTrailingDotsAndBlanks(std::u16string name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  return name;
}

}  // namespace

bool HasDotSegments(const std::u16string& path) {
  // Only whole names count: "." and ".." do, "a..b" does not.
  for (const std::u16string& name : PathNames(path))
    if (name == u"." || name == u"..") return true;
  return false;
}

bool IsPlainPath(const std::u16string& path) {
  // After trimming, only drive paths and share paths pass.
  const PathTextKind kind = KindOfPathText(Trim(path));
  return kind == PathTextKind::kDrivePath || kind == PathTextKind::kSharePath;
}

ResolvedPath ResolvePath(RunContext& run, const std::u16string& path) {
  std::u16string full = Trim(path);
  // Forward slashes become backslashes, and a long-path or device prefix is removed before the
  // path is split.
  for (char16_t& c : full)
    if (c == u'/') c = u'\\';
  if (HasLongPathPrefix(full))
    full = WithoutLongPathPrefix(full);
  else if (StartsWith(full, kDevicePathPrefix))
    full = full.substr(kDevicePathPrefix.size());

  // An administrative share "\\server\X$" stands for its drive "X:".
  const PathParts written = SplitPath(full);
  std::u16string root = written.root;
  if (const std::optional<char16_t> drive = AdministrativeShareDrive(root))
    root = std::u16string{*drive, u':'};
  std::vector<std::u16string> names;
  for (const std::u16string& each : written.names) {
    // ".." drops the previous name but never climbs above the root: "C:\a\..\..\b" gives "C:\b".
    if (each == u"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    // Pattern names keep trailing dots, and a name that ends up empty, such as "." or "...", is
    // skipped.
    const std::u16string name = IsWildcardName(each) ? each : WithoutTrailingDotsAndBlanks(each);
    if (name.empty()) continue;
    names.push_back(name);
  }

  ResolvedPath resolved;
  resolved.path = root;
  // Names are looked up on disk until the first one that is not found or is a pattern. From there
  // on the rest are appended as written.
  bool onDisk = true;
  for (const std::u16string& name : names) {
    const std::u16string next = resolved.path + u"\\" + name;
    if (onDisk && !IsWildcardName(name)) {
      auto found = run.port.files.FindFirstFileW(LongPathForm(run.files, next, kAlwaysLongPath));
      if (found.ok()) {
        const ScopedFindHandle search(run.port.files, found.value.handle);
        // The found name is the disk's own spelling, so its case and long name replace those
        // written.
        resolved.path += u"\\" + found.value.data.fileName;
        // Only the first reparse point on the way is recorded.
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

std::u16string ResolvedPathText(RunContext& run, const std::u16string& path) {
  // A literal path is returned as written, without any lookup.
  return IsLiteralPath(path) ? path : ResolvePath(run, path).path;
}

namespace {

// The drive of the first folder found (the Windows folder's), else %SystemDrive%, else C:.
std::u16string SystemDriveOf(RunContext& run, const std::vector<std::u16string>& found) {
  std::u16string drive = GetEnvironmentText(run.port.system, u"SystemDrive");
  // %SystemDrive% is the default, replaced by the first found folder's drive when that folder
  // begins with a drive letter. Anything that is not two characters long in comparable form
  // becomes C:.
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
  // A profile such as "C:\USERS\X" adds its parent "C:\USERS". Roots are removed at the end, so a
  // drive root never becomes a profiles root.
  if (!IsRootPath(profile)) roots.push_back(ParentPath(profile));
  const std::u16string userProfile =
      ComparablePath(GetEnvironmentText(run.port.system, u"USERPROFILE"));
  if (!IsRootPath(userProfile)) roots.push_back(ParentPath(userProfile));
  std::erase_if(roots, [](const std::u16string& root) { return IsRootPath(root); });
  return roots;
}

std::vector<std::u16string> FindProtectedFolders(RunContext& run) {
  std::vector<std::u16string> folders;
  auto add = [&](const std::u16string& path) {
    // Each candidate is trimmed and made comparable, and empty results are skipped.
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
    // Each profiles root is protected itself, as is every folder directly in it and each known
    // folder of those.
    add(root);
    for (const std::u16string& each : Subfolders(run, root)) {
      add(each);
      for (const char16_t* name : kProfileFolders) add(each + u"\\" + name);
    }
  }
  // Entries may repeat; IsProtectedAmong only asks whether any of them applies.
  return folders;
}

}  // namespace

const std::vector<std::u16string>& ProtectedFolders(RunContext& run) {
  // Built on first use and kept for the rest of the run, so folders made on disk later are not
  // seen.
  if (!run.files.ProtectedFolders) run.files.ProtectedFolders = FindProtectedFolders(run);
  return *run.files.ProtectedFolders;
}

namespace {

std::vector<std::u16string> FindUserContentFolders(RunContext& run) {
  std::vector<std::u16string> folders;
  auto add = [&](const std::u16string& path) {
    const std::u16string comparable = ComparablePath(Trim(path));
    // A root is never taken as a content folder, so a content folder moved to a drive root cannot
    // mark the whole drive as the user's.
    if (!IsRootPath(comparable)) folders.push_back(comparable);
  };
  for (const std::int32_t csidl : kUserContentShellFolders)
    add(KnownFolderPath(run.port.folders, csidl));
  // Profiles roots come from the same system drive that the protected list found.
  for (const std::u16string& root : ProfileRoots(run, SystemDriveOf(run, ProtectedFolders(run))))
    for (const std::u16string& each : Subfolders(run, root))
      for (const char16_t* name : kUserContentNames) add(each + u"\\" + name);
  return folders;
}

}  // namespace

bool IsInUsersOwnFolder(RunContext& run, const std::u16string& path) {
  // The content folders are gathered once and kept in run.files.
  if (!run.files.UserContentFolders) run.files.UserContentFolders = FindUserContentFolders(run);
  const std::vector<std::u16string>& userFolders = *run.files.UserContentFolders;
  // Both the path as written and its on-disk spelling are tested against each content folder.
  const std::u16string resolved = ResolvePath(run, path).path;
  auto insideAny = [&](const std::vector<std::u16string>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::u16string& folder) {
      return !Trim(folder).empty() &&
             (IsInsideFolder(path, folder) || IsInsideFolder(resolved, folder));
    });
  };
  if (!insideAny(userFolders)) return false;
  // Anything inside a folder that setup created is not the user's, even when that folder lies
  // within a content folder.
  for (const std::u16string& created : run.SetupCreatedFolders)
    if (!Trim(created).empty() &&
        (IsInsideFolder(path, created) || IsInsideFolder(resolved, ResolvePath(run, created).path)))
      return false;
  return true;
}

bool IsProtectedAmong(const std::vector<std::u16string>& protectedFolders,
                      const std::u16string& folder) {
  const std::u16string comparable = ComparablePath(folder);
  // A root is always protected.
  if (IsRootPath(comparable)) return true;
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
  // The folder is checked as written and again at its on-disk spelling, and any junction or link
  // on the way makes it not ordinary.
  if (IsProtectedAmong(protectedFolders, folder)) return false;
  const ResolvedPath resolved = ResolvePath(run, folder);
  return !resolved.throughReparsePoint && !IsProtectedAmong(protectedFolders, resolved.path);
}

}  // namespace

bool RecordRefusal(RunContext& run, const std::u16string& what, const std::u16string& why) {
  // The path is kept in the run's list of refused deletions and journaled. The answer is always
  // false, so callers write `allowed || RecordRefusal(...)`.
  run.files.RefusedDeletions.push_back(what);
  NoteInJournal(run, journal::Action::kRefusedByGuard, what, why);
  return false;
}

bool MayDeleteUnder(RunContext& run, const std::u16string& root, const std::u16string& what) {
  const std::u16string& programFolder = run.question.ActualCurDir;
  // A root, or a known program folder, written in any form but a drive or share path is refused
  // outright. An empty program folder is not checked.
  if (!IsPlainPath(root) || (!Trim(programFolder).empty() && !IsPlainPath(programFolder)))
    return RecordRefusal(run, what);
  const std::vector<std::u16string>& protectedFolders = ProtectedFolders(run);
  // The root must be ordinary, must not be a reparse point itself, and must lie outside the user's
  // content folders. The program folder, when known, must be ordinary too.
  const bool allowed =
      IsOrdinaryFolder(run, protectedFolders, root) && !IsReparsePoint(run, root) &&
      !IsInUsersOwnFolder(run, root) &&
      (Trim(programFolder).empty() || IsOrdinaryFolder(run, protectedFolders, programFolder));
  return allowed || RecordRefusal(run, what);
}

bool MayRemoveNamedFolder(RunContext& run, const std::u16string& folder) {
  // A named folder needs a plain form with no "." or ".." names, must not be a reparse point, and
  // must be ordinary.
  const bool allowed = IsPlainPath(folder) && !HasDotSegments(folder) &&
                       !IsReparsePoint(run, folder) &&
                       IsOrdinaryFolder(run, ProtectedFolders(run), folder);
  return allowed || RecordRefusal(run, folder);
}

bool IsKept(RunContext& run, const std::u16string& folder, const std::u16string& name) {
  const KeepList& keep = run.files.KeepEntries;
  // An empty keep list protects nothing and no lookup is made.
  if (keep.empty()) return false;
  if (keep.ProtectsFile(folder, name)) return true;
  // A literal folder is not resolved; any other is asked again under its on-disk spelling.
  if (IsLiteralPath(folder)) return false;
  const std::u16string resolved = ResolvePath(run, folder).path;
  return keep.ProtectsFile(resolved, name);
}

bool IsKeptPath(RunContext& run, const std::u16string& path) {
  const KeepList& keep = run.files.KeepEntries;
  if (keep.empty()) return false;
  const std::size_t separator = path.rfind(u'\\');
  // A path with no backslash is matched as a whole entry.
  if (separator == std::u16string::npos) return keep.NamesPath(path);
  if (keep.ProtectsFile(path.substr(0, separator), path.substr(separator + 1))) return true;
  if (IsLiteralPath(path)) return false;
  const std::u16string resolved = ResolvePath(run, path).path;
  const std::size_t resolvedSeparator = resolved.rfind(u'\\');
  return resolvedSeparator != std::u16string::npos &&
         keep.ProtectsFile(resolved.substr(0, resolvedSeparator),
                           resolved.substr(resolvedSeparator + 1));
}

bool KeepListCoversPattern(RunContext& run, const std::u16string& pattern) {
  const KeepList& keep = run.files.KeepEntries;
  if (keep.empty()) return false;
  if (keep.CoversPattern(pattern)) return true;
  const std::size_t separator = pattern.rfind(u'\\');
  // A pattern with no folder part, or with a literal folder, gets no second test.
  if (separator == std::u16string::npos || IsLiteralPath(pattern.substr(0, separator)))
    return false;
  // Only the folder part is resolved and the last part is put back with its backslash:
  // "C:\a\..\b\*.tmp" is asked again as "C:\b\*.tmp", spelled as on disk.
  return keep.CoversPattern(ResolvePath(run, pattern.substr(0, separator)).path +
                            pattern.substr(separator));
}

void AddResolvedKeepSpellings(RunContext& run) {
  KeepList& keep = run.files.KeepEntries;
  // Resolved spellings are gathered first and added after the loop, so the list does not change
  // while Entries() is walked.
  std::vector<std::u16string> spellings;
  for (const std::u16string& entry : keep.Entries()) {
    if (!IsPlainPath(entry) || IsLiteralPath(entry)) continue;
    const std::u16string resolved = ResolvePath(run, entry).path;
    // Only spellings that differ beyond letter case are added.
    if (!EqualsIgnoringCase(resolved, entry)) spellings.push_back(resolved);
  }
  for (std::u16string& spelling : spellings) keep.Add(std::move(spelling));
}

const std::vector<std::u16string>& DeletionGuard::OwnFoldersResolved() {
  // The program folder and the setup-created folders are resolved once, on first use, and kept for
  // the guard's life.
  if (!ownFoldersResolved_) {
    ownFoldersResolved_.emplace();
    if (!Trim(run_.question.ActualCurDir).empty())
      ownFoldersResolved_->push_back(ResolvePath(run_, run_.question.ActualCurDir).path);
    for (const std::u16string& created : run_.SetupCreatedFolders)
      if (!Trim(created).empty()) ownFoldersResolved_->push_back(ResolvePath(run_, created).path);
  }
  return *ownFoldersResolved_;
}

const std::u16string& DeletionGuard::ResolvedFolder(const std::u16string& folder) {
  // Keyed by the upper-cased text, so spellings that differ only in case share one lookup.
  auto [known, added] = resolvedFolders_.try_emplace(UpperCase(folder));
  if (added) known->second = ResolvePath(run_, folder).path;
  return known->second;
}

bool DeletionGuard::IsInsideOwnFolders(const std::u16string& folder) {
  const std::vector<std::u16string>& own = OwnFoldersResolved();
  // The folder itself is resolved on every call; only the own folders are cached.
  const std::u16string resolved = ResolvePath(run_, folder).path;
  return std::any_of(own.begin(), own.end(),
                     [&](const std::u16string& each) { return IsInsideFolder(resolved, each); });
}

bool DeletionGuard::MayDeleteByPattern(const std::u16string& entry) {
  // The path is what comes before the tags.
  if (!IsPlainPath(entry.substr(0, entry.find(u'<')))) return RecordRefusal(run_, entry);
  const std::u16string upper = UpperCase(entry);
  // The folder is the part before the last backslash ahead of the first "*.". For
  // "C:\App\Logs\*.log", the "*." is at 12 and the backslash at 11, giving "C:\App\Logs".
  const std::size_t star = upper.find(u"*.");
  const std::size_t separator = upper.rfind(u'\\', star);
  const std::u16string folder =
      separator == std::u16string::npos ? u"" : entry.substr(0, separator);
  // Never into Windows, nor over the whole Program Files folder.
  const SystemFolders& system = run_.folders;
  // The Program Files test drops the entry's last character, so "C:\Program Files\*.*" and
  // "C:\Program Files\*.x" both match "C:\Program Files\*." and are refused.
  if (IsInsideFolder(folder, system.WindowsFolder) || IsInsideFolder(folder, system.SystemFolder) ||
      (!system.ProgramFilesFolder.empty() &&
       EqualsIgnoringCase(entry.substr(0, entry.size() - 1), system.ProgramFilesFolder + u"\\*.")))
    return RecordRefusal(run_, entry);

  const std::size_t recursive = upper.find(kRecursiveTag);
  // Without the recursive tag, the pattern's folder must lie in the program folder or in a folder
  // setup created.
  if (recursive == std::u16string::npos)
    return IsInsideOwnFolders(folder) || RecordRefusal(run_, entry);
  // A recursive entry works on the tree of the pattern's folder.
  const std::u16string pattern = entry.substr(0, recursive);
  const std::size_t patternSeparator = pattern.rfind(u'\\');
  // A recursive pattern with no folder is refused, as is one whose tree lies outside the own
  // folders. The tree must then pass MayDeleteUnder as well.
  if (patternSeparator == std::u16string::npos) return RecordRefusal(run_, pattern);
  const std::u16string tree = pattern.substr(0, patternSeparator);
  if (!IsInsideOwnFolders(tree)) return RecordRefusal(run_, pattern);
  return MayDeleteUnder(run_, tree, pattern);
}

bool DeletionGuard::MayDeleteNamedFile(const std::u16string& path, bool actsOnItFirst) {
  // A file needs a plain path with no "." or ".." names, and a bare name with no separator passes.
  if (!IsPlainPath(path) || HasDotSegments(path)) return RecordRefusal(run_, path);
  const std::size_t separator = path.find_last_of(u"\\/");
  if (separator == std::u16string::npos) return true;
  // A file in a user content folder written after the installation is refused with a reason and
  // kept.
  if (InUsersOwnFolder(path.substr(0, separator)) && WrittenAfterInstallation(run_, path))
    return RecordRefusal(run_, path,
                         u"in a folder of the user's own and written after the installation "
                         u"finished: the user's now, kept");
  // The checks on the way to the file run only when the caller acts on the file first.
  if (!actsOnItFirst) return true;
  // The file's folder by where it leads, from each own folder it lies in down to itself.
  const std::u16string folder = (IsLiteralPath(path) ? path.substr(0, separator)
                                                     : ResolvedFolder(path.substr(0, separator))) +
                                u"\\";
  for (const std::u16string& own : OwnFoldersResolved()) {
    if (!IsInsideFolder(folder, own)) continue;
    // Each folder from the own folder down to the file's folder is tested as a reparse point,
    // skipping roots. With own "C:\App" and folder "C:\App\Data\Cache\", the tested folders are
    // "C:\App", "C:\App\Data" and "C:\App\Data\Cache".
    for (std::size_t at = folder.find(u'\\', own.size()); at != std::u16string::npos;
         at = folder.find(u'\\', at + 1)) {
      const std::u16string onTheWay = folder.substr(0, at);
      if (IsRootPath(ComparablePath(onTheWay))) continue;
      if (IsReparsePoint(run_, onTheWay)) return RecordRefusal(run_, path);
    }
  }
  return true;
}

bool DeletionGuard::InUsersOwnFolder(const std::u16string& folder) {
  auto [known, added] = userFolders_.try_emplace(UpperCase(folder), false);
  // Answers are cached per upper-cased folder text for the guard's life.
  if (added) known->second = IsInUsersOwnFolder(run_, folder);
  return known->second;
}

bool DeletionGuard::MayRemoveNamedFolder(const std::u16string& folder) {
  return qoz::MayRemoveNamedFolder(run_, folder);
}

namespace {

constexpr char16_t kInUseProcessingPart[] = u"\\QOZ SETUP INSTALLER PLATFORM\\INUSEPROCESSING\\";

}  // namespace

std::u16string KeptBookkeepingFolderOf(RunContext& run, const std::u16string& path) {
  const std::size_t separator = path.rfind(u'\\');
  if (separator == std::u16string::npos) return {};
  const std::u16string folder = path.substr(0, separator);
  const std::u16string name = path.substr(separator + 1);
  bool bookkeeping = false;
  // The in-use list is bookkeeping only inside the in-use processing folder. The backup index is
  // bookkeeping only inside the program folder's overwrite or system backups folders.
  if (EqualsIgnoringCase(u"\\" + name, kInUseListName)) {
    bookkeeping = Contains(ComparablePath(folder) + u"\\", kInUseProcessingPart);
  } else if (EqualsIgnoringCase(u"\\" + name, kBackupIndexName)) {
    const std::u16string& program = run.question.ActualCurDir;
    bookkeeping =
        !Trim(program).empty() && (IsInsideFolder(folder, program + kOverwriteBackupsName) ||
                                   IsInsideFolder(folder, program + kSystemBackupsName));
  }
  // The folder comes back only for a bookkeeping file that exists; otherwise the answer is empty.
  if (!bookkeeping || !FileExists(run, path)) return {};
  return folder;
}

bool HoldsKeptFolder(const std::vector<std::u16string>& kept, const std::u16string& folder) {
  // True when a kept folder lies inside `folder` or is it, so removing `folder` would take a kept
  // one.
  return std::any_of(kept.begin(), kept.end(),
                     [&](const std::u16string& each) { return IsInsideFolder(each, folder); });
}

bool MaySweepFile(RunContext& run, const SharedFileCounts& counts, const std::u16string& file) {
  // A file the shared counts still count is refused and recorded; any other may go.
  return !counts.Counts(run, file) || RecordRefusal(run, file);
}

}  // namespace qoz
