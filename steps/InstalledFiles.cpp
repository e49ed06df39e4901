#include "steps/InstalledFiles.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "base/Text.h"
#include "core/FileRedirection.h"
#include "core/RunContext.h"
#include "files/DeletionBatch.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/RestartReplacement.h"
#include "files/SharedFileCounts.h"
#include "files/TextFiles.h"
#include "steps/ComServers.h"
#include "steps/Fonts.h"
#include "steps/SharedDllCounts.h"
#include "steps/SharedDllReleases.h"
#include "ui/UninstallProgress.h"

namespace qoz {
namespace {

constexpr std::size_t kMaxListedFiles = 100000;
constexpr std::size_t kMaxListedFolders = 40000;

constexpr const char16_t* kFontExtensions[] = {u".TTF", u".FON", u".FNT", u".TTC", u".FOT",
                                               u".OTF", u".MMM", u".PFB", u".PFM"};

// The files the installer and the after-restart helper keep in the program folder.
constexpr const char16_t* kBookkeepingFiles[] = {
    u"\\QOZregisf.dat",   u"\\qozprocren1.dat", u"\\qozprocren2.dat", u"\\qozprocren3.dat",
    u"\\qozprocren4.dat", u"\\qozprocren5.dat", u"\\QOZExtraProc.exe"};

// Cuts `text` at the first `tag` (any case); false when it has none.
bool CutAtTag(std::u16string& text, std::u16string_view tag) {
  const std::size_t at = UpperCase(text).find(tag);
  if (at == std::u16string::npos) return false;
  text.resize(at);
  return true;
}

// The text of `path` below `folder` ("\sub\file.txt"), when `path` starts with the folder's own
// text and a backslash.
std::optional<std::u16string> TextBelow(const std::u16string& path, const std::u16string& folder) {
  if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != u'\\' ||
      !EqualsIgnoringCase(path.substr(0, folder.size()), folder))
    return std::nullopt;
  return path.substr(folder.size());
}

// The step's work over the entries, with what it works out once.
class InstalledFileRemoval {
 public:
  explicit InstalledFileRemoval(RunContext& run)
      : run_(run),
        programFolder_(run.question.ActualCurDir),
        guard_(run),
        releases_(run, run.question.UninstallSettingsFile) {}

  void ProcessEntry(const std::u16string& entry);
  void RemoveBookkeepingFiles();

 private:
  // Runs one operation under the step's error rule (see Refused).
  template <typename Operation>
  void Attempt(const std::u16string& path, Operation&& operation) {
    try {
      operation();
    } catch (const FileError& error) {
      Refused(path, error.Number);
    }
  }
  void Refused(const std::u16string& path, std::uint32_t number);
  void RetryMatchesOneByOne(const std::u16string& pattern);

  std::vector<std::u16string> PathsOfRecursiveEntry(const std::u16string& pattern);
  void ProcessPath(const std::u16string& taggedPath, bool wildcard);
  void Unregister(const std::u16string& path, bool is64);
  bool DeleteFile(const std::u16string& path);
  void DeleteServerFile(const std::u16string& path, bool unregister, bool is64);
  void DeletePath(const std::u16string& path, bool wildcard);
  bool IsFont(const std::u16string& path) const;
  void UnloadFont(const std::u16string& path);
  void DeleteVirtualStoreCopyOf(const std::u16string& path, bool wildcard);
  bool ReleaseSharedDll(const std::u16string& name, bool is64);

  RunContext& run_;
  const std::u16string programFolder_;
  DeletionGuard guard_;         // decides, for each entry, whether it may delete
  SharedDllReleases releases_;  // the counts lowered already, by this run or one cut short
  std::optional<bool> virtualStoreCopyExists_;  // looked at once, when first needed
};

// Error 70 (permission denied) or 75 (access error): a folder is held by something and waits
// for the locked-folder step; a file is running or loaded and is deleted at the next restart.
// Every other error is passed over: a missing file, a folder that is not empty, a file open in
// another program (it is offered later among the remaining files).
void InstalledFileRemoval::Refused(const std::u16string& path, std::uint32_t number) {
  if (number != kFileErrorPermissionDenied && number != kFileErrorAccess) return;
  if (FolderExistsStrict(run_, path)) {
    auto& locked = run_.LockedFolderList;
    if (std::none_of(locked.begin(), locked.end(),
                     [&](const std::u16string& held) { return EqualsIgnoringCase(held, path); }))
      locked.push_back(path);
    return;
  }
  // Nothing is scheduled for a path that is not there: a file made there before the restart
  // would go in its place.
  if (!FileExists(run_, path)) return;
  ReplaceAtRestart(run_, path, u"");
  run_.RebootState = std::max<std::int16_t>(run_.RebootState, 1);
  run_.PendingAtRebootList.push_back(path);
}

// A pattern entry that Windows refused because a file is in use: each matching file still
// there is deleted once more by its own name, and one in use goes at the next restart by that
// name (a restart cannot carry out a pattern). Kept files stay, as the pattern left them.
void InstalledFileRemoval::RetryMatchesOneByOne(const std::u16string& pattern) {
  const std::size_t separator = pattern.rfind(u'\\');
  if (separator == std::u16string::npos) return;
  ListFolderContents(run_, pattern.substr(0, separator + 1), pattern.substr(separator + 1),
                     kListFiles, false, false, false, kMaxListedFiles, kMaxListedFolders);
  const std::vector<std::u16string> matches = run_.files.FileList;
  ClearFolderLists(run_);
  for (const std::u16string& file : matches) Attempt(file, [&] { (void)Kill(run_, file); });
}

// The files of the tree that match the pattern (the deletion guard has allowed it), and every
// subfolder, the deepest first and each folder after its contents.
std::vector<std::u16string> InstalledFileRemoval::PathsOfRecursiveEntry(
    const std::u16string& pattern) {
  const std::size_t separator = pattern.rfind(u'\\');
  if (separator == std::u16string::npos) return {};
  const std::u16string folder = pattern.substr(0, separator);
  ListFolderContents(run_, folder, pattern.substr(separator + 1), kListFilesAndFolders, true, false,
                     false, kMaxListedFiles, kMaxListedFolders);
  std::vector<std::u16string> paths(run_.files.FileList.rbegin(), run_.files.FileList.rend());
  ClearFolderLists(run_);
  return paths;
}

void InstalledFileRemoval::ProcessEntry(const std::u16string& entry) {
  if (EqualsIgnoringCase(Trim(entry), kSetupCreatedFoldersMarker)) return;
  if (!Contains(UpperCase(entry), u"*.")) {
    ProcessPath(entry, false);
    return;
  }
  // A pattern deletes every matching file of its folder, whoever made it: the guard lets it work
  // only in the folders that are the program's own.
  if (!guard_.MayDeleteByPattern(entry)) return;
  std::u16string pattern = entry;
  if (CutAtTag(pattern, kRecursiveTag)) {
    for (const std::u16string& path : PathsOfRecursiveEntry(pattern)) ProcessPath(path, false);
    return;
  }
  ProcessPath(entry, true);
}

void InstalledFileRemoval::Unregister(const std::u16string& path, bool is64) {
  if (is64)
    (void)UnregisterWithRegsvr32(run_, run_.folders.SystemFolder, path);
  else
    (void)UnregisterServer(run_, path);
}

// Deletes one file; false when there is no file of that name (a folder, or nothing). Its
// attributes are cleared only when the deletion is refused (a read-only file): that spares a
// call for every other file, and a file that stays keeps its attributes.
bool InstalledFileRemoval::DeleteFile(const std::u16string& path) {
  bool isFile = true;
  Attempt(path, [&] {
    try {
      (void)KillClearingReadOnly(run_, path);
    } catch (const FileError& error) {
      if (error.Number != kFileErrorNotFound) throw;
      isFile = false;
    }
  });
  return isFile;
}

// A DLL or OCX that goes: unregistered unless the entry says not to, then deleted.
void InstalledFileRemoval::DeleteServerFile(const std::u16string& path, bool unregister,
                                            bool is64) {
  if (unregister) Unregister(path, is64);
  run_.port.ui.PumpWaitingMessages();
  (void)DeleteFile(path);
}

// Deletes a file, the files of a pattern (the pattern deletion looks after each file's
// attributes itself), or an empty folder.
void InstalledFileRemoval::DeletePath(const std::u16string& path, bool wildcard) {
  if (wildcard) {
    try {
      (void)Kill(run_, path);
    } catch (const FileError& error) {
      if (error.Number == kFileErrorPermissionDenied || error.Number == kFileErrorAccess)
        RetryMatchesOneByOne(path);
    }
    return;
  }
  if (DeleteFile(path)) return;
  if (!FolderExistsStrict(run_, path) || !guard_.MayRemoveNamedFolder(path)) return;
  Attempt(path, [&] { (void)RmDirClearingReadOnly(run_, path); });
}

bool InstalledFileRemoval::IsFont(const std::u16string& path) const {
  const std::u16string upper = UpperCase(path);
  const std::u16string fonts = UpperCase(run_.folders.FontsFolder);
  if (!(Contains(upper, u".TTF") || (!fonts.empty() && Contains(upper, fonts)))) return false;
  return std::any_of(std::begin(kFontExtensions), std::end(kFontExtensions),
                     [&](const char16_t* extension) { return Contains(upper, extension); });
}

void InstalledFileRemoval::UnloadFont(const std::u16string& path) {
  if (IsFont(path) && FontIsLoaded(run_, path)) (void)run_.port.fonts.RemoveFontResourceW(path);
}

// A file of the program folder may have a copy in the folder's VirtualStore copy, written there
// by the program while it ran without administrator rights: it goes the same way.
void InstalledFileRemoval::DeleteVirtualStoreCopyOf(const std::u16string& path, bool wildcard) {
  if (run_.VirtualStoreRoot.empty() || run_.ProgramFolderName.empty()) return;
  if (!IsInsideFolder(programFolder_, run_.folders.ProgramFilesFolder)) return;
  const std::optional<std::u16string> below = TextBelow(path, programFolder_);
  if (!below) return;
  const std::u16string copy = run_.VirtualStoreRoot + u"\\" + run_.ProgramFolderName;
  if (!virtualStoreCopyExists_) virtualStoreCopyExists_ = FolderExistsStrict(run_, copy);
  if (!*virtualStoreCopyExists_) return;
  run_.RemoveVirtualStoreCopy = true;
  DeletePath(copy + *below, wildcard);
}

void InstalledFileRemoval::ProcessPath(const std::u16string& taggedPath, bool wildcard) {
  const EntryTags tags = ReadEntryTags(taggedPath);
  const std::u16string& path = tags.path;
  const std::u16string upper = UpperCase(path);
  const bool server = Contains(upper, u".DLL") || Contains(upper, u".OCX");
  if (!wildcard && !guard_.MayDeleteNamedFile(path, server || IsFont(path))) return;
  const std::int16_t mode = run_.definition.Bitness64Mode;
  const bool sixtyFourBitInstall = mode == 1 || mode == 2;
  bool is64 = sixtyFourBitInstall;

  // A file of the other bitness is seen through the redirection it needs, for this path only.
  bool switched = false;
  if (tags.thirtyTwo) {
    is64 = false;
    if (sixtyFourBitInstall && run_.redirection.FsRedirectionOff)
      switched = RevertFileRedirection(run_.port.system, run_.redirection) != 0;
  }
  if (tags.sixtyFour) {
    is64 = true;
    if (mode == 0 && run_.windows.Is64BitWindows && !run_.redirection.FsRedirectionOff)
      switched = DisableFileRedirection(run_.port.system, run_.redirection) != 0;
  }

  const SystemFolders& system = run_.folders;
  // Where the file is, and the name it is counted under, are the path Windows resolves, however
  // the entry spells it ("C:/...", doubled backslashes, 8.3 names, trailing dots and blanks).
  const std::u16string resolved = wildcard ? path : ResolvedPathText(run_, path);
  if (IsInsideFolder(resolved, system.SystemFolder)) {
    bool goes = true;
    if (server) {
      // A 32-bit file of the System folder of 64-bit Windows is counted under its SysWOW64 name.
      std::u16string counted = resolved;
      const std::optional<std::u16string> below = TextBelow(resolved, system.SystemFolder);
      if (run_.windows.Is64BitWindows && !is64 && !system.SysWow64Folder.empty() && below)
        counted = system.SysWow64Folder + *below;
      goes = ReleaseSharedDll(counted, is64);
    }
    if (goes) DeleteServerFile(path, tags.unregister, is64);
  } else if (!wildcard && server) {
    // Outside the program folder a DLL may be shared: only its last user deletes it.
    if (IsInsideFolder(resolved, programFolder_) || ReleaseSharedDll(resolved, is64))
      DeleteServerFile(path, tags.unregister, is64);
  } else {
    UnloadFont(path);
    DeletePath(path, wildcard);
    DeleteVirtualStoreCopyOf(path, wildcard);
  }

  if (switched) {
    if (run_.redirection.FsRedirectionOff)
      (void)RevertFileRedirection(run_.port.system, run_.redirection);
    else
      (void)DisableFileRedirection(run_.port.system, run_.redirection);
  }
}

// A count lowered in a run cut short is not lowered again; a count is put on the record before
// it is lowered. When the record cannot be written the count is lowered all the same: only a
// crash of this run on top could then have it lowered twice. The count is lowered in the file's
// own registry view only; a count above 0 in the other view is another program's and keeps the
// file too.
bool InstalledFileRemoval::ReleaseSharedDll(const std::u16string& name, bool is64) {
  bool mayGo = false;
  if (releases_.Recorded(name, is64)) {
    mayGo = SharedDllFateOnceLowered(run_, name, is64) == kSharedDllMayGo;
  } else {
    (void)releases_.Record(name, is64);
    mayGo = DecrementSharedDllCount(run_, name, is64) == kSharedDllMayGo;
  }
  return mayGo && !SharedFileCounts(run_).Counts(run_, name);
}

// The record of lowered counts goes after the definition file, and only when that went: without
// the definition no run can start again to read the record, with it one needs the record.
void InstalledFileRemoval::RemoveBookkeepingFiles() {
  const std::u16string& definitionFile = run_.question.UninstallSettingsFile;
  Attempt(definitionFile, [&] { (void)Kill(run_, definitionFile); });
  if (!FileExists(run_, definitionFile) && FileExists(run_, releases_.path()))
    Attempt(releases_.path(), [&] { (void)Kill(run_, releases_.path()); });
  for (const char16_t* name : kBookkeepingFiles) {
    const std::u16string path = programFolder_ + name;
    Attempt(path, [&] { (void)Kill(run_, path); });
  }
}

}  // namespace

EntryTags ReadEntryTags(const std::u16string& entry) {
  EntryTags tags;
  tags.path = entry;
  if (CutAtTag(tags.path, u"<YESREG>")) tags.unregister = true;
  if (CutAtTag(tags.path, u"<NOREG>")) tags.unregister = false;
  if (CutAtTag(tags.path, u"<32BIT>")) tags.thirtyTwo = true;
  if (CutAtTag(tags.path, u"<64BIT>")) tags.sixtyFour = true;
  return tags;
}

void FindSetupCreatedFolders(RunContext& run) {
  const auto& entries = run.definition.FileEntries;
  std::size_t marker = entries.size();
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (EqualsIgnoringCase(Trim(entries[i]), kSetupCreatedFoldersMarker)) {
      marker = i;
      break;
    }
  }
  if (marker == entries.size()) return;
  // Folders are compared by where they lead, not by their text.
  const std::u16string programFolder = ResolvedPathText(run, run.question.ActualCurDir);
  const std::u16string virtualStoreCopy =
      run.VirtualStoreRoot.empty()
          ? u""
          : ResolvedPathText(run, run.VirtualStoreRoot + u"\\" + run.ProgramFolderName);
  auto& created = run.SetupCreatedFolders;
  std::vector<std::u16string> taken;  // where the folders of `created` lead
  for (std::size_t i = entries.size() - 1; i > marker; --i) {
    const std::u16string& folder = entries[i];
    if (Trim(folder).empty()) continue;
    // A folder whose text is not a plain path is no folder of the program's.
    if (!IsPlainPath(folder)) {
      (void)RecordRefusal(run, folder);
      continue;
    }
    const std::u16string resolved = ResolvedPathText(run, folder);
    if (std::any_of(taken.begin(), taken.end(),
                    [&](const std::u16string& each) { return IsInsideFolder(resolved, each); }))
      continue;
    if (IsInsideFolder(resolved, programFolder)) continue;
    if (!virtualStoreCopy.empty() && IsInsideFolder(resolved, virtualStoreCopy)) continue;
    created.push_back(folder);
    taken.push_back(resolved);
  }
}

void RemoveInstalledFiles(RunContext& run) {
  CloseFile(run, kAllFiles);
  run.RemoveVirtualStoreCopy = false;
  AddResolvedKeepSpellings(run);
  InstalledFileRemoval removal(run);
  FindSetupCreatedFolders(run);
  auto& entries = run.definition.FileEntries;
  const auto total = static_cast<std::int64_t>(entries.size());
  ReportProgressCount(run, 0, total);
  const DeletionBatch batch(run);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    removal.ProcessEntry(entries[i]);
    entries[i].clear();
    ReportProgressCount(run, static_cast<std::int64_t>(i) + 1, total);
  }
  removal.RemoveBookkeepingFiles();
  std::vector<std::u16string>().swap(entries);
}

}  // namespace qoz
