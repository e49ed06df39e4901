/*
 * Deletes this program's update-option files from the installer platform's folder, then that
 * folder when it is left empty. RemoveUpdateOptionFiles calls RemoveUpdateOptionFilesUnder for the
 * running account's local application data and, when acting for the logged-on user, again under
 * impersonation. Each call lists the matching files through the shared FileList, reads each file's
 * second line with ReadNamedProgram, and deletes only the files whose program and version equal
 * the definition's.
 */
#include "steps/UpdateOptionFiles.h"

#include <vector>

#include "base/Text.h"
#include "core/LoggedOnUser.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/TextFiles.h"
#include "steps/PatchList.h"

namespace qoz {
namespace {

constexpr std::size_t kMaxListedFiles = 100000;
constexpr std::size_t kMaxListedFolders = 40000;

// The program and version that the file's second line names, upper-cased and trimmed; false
// when the file cannot be read or the line has no separator.
bool ReadNamedProgram(RunContext& run, const std::u16string& path, std::u16string& name,
                      std::u16string& version) {
  const int number = FreeFileNumber(run);
  try {
    (void)OpenForInput(run, path, number);
    LineRead line = ReadLine(run, number);
    // A file with a single line names no program and is skipped.
    const bool second = line.moreFollows;
    if (second) line = ReadLine(run, number);
    CloseFile(run, number);
    if (!second) return false;
    const std::size_t separator = line.text.find(kPatchLineSeparator);
    if (separator == std::u16string::npos) return false;
    name = UpperCase(Trim(line.text.substr(0, separator)));
    version = UpperCase(Trim(line.text.substr(separator + 3)));
    return true;
  } catch (const FileError&) {
    CloseFile(run, number);
    return false;
  }
}

}  // namespace

void RemoveUpdateOptionFilesUnder(RunContext& run, const std::u16string& baseFolder) {
  if (Trim(baseFolder).empty()) return;
  const std::u16string platform = baseFolder + u"\\" + kPlatformFolderName;
  if (!FolderExistsStrict(run, platform)) return;
  const std::u16string ownName = UpperCase(Trim(run.definition.ProgramName));
  const std::u16string ownVersion = UpperCase(Trim(run.definition.ProgramVersionText));

  ListFolderContents(run, platform, u"qoziuopt*.dat", kListFiles, false, false, false,
                     kMaxListedFiles, kMaxListedFolders);
  const std::vector<std::u16string> listed = run.files.FileList;
  for (const std::u16string& path : listed) {
    std::u16string name;
    std::u16string version;
    if (!ReadNamedProgram(run, path, name, version) || name != ownName || version != ownVersion)
      continue;
    (void)SetAttributes(run, path, 0);
    try {
      (void)Kill(run, path);
    } catch (const FileError&) {
      // Skipped; the other files are still looked at.
    }
  }

  // Listing everything left after the deletions decides the removal: another program's file, or
  // one that could not be deleted, keeps the folder.
  ListFolderContents(run, platform, u"*.*", kListFilesAndFolders, true, false, false,
                     kMaxListedFiles, kMaxListedFolders);
  if (run.files.FileList.empty()) {
    (void)SetAttributes(run, platform, 0);
    try {
      (void)RmDir(run, platform);
    } catch (const FileError&) {
      // Something came into it meanwhile, or it is held: it stays.
    }
  }
  // The lists are emptied so that the next pass or step starts without this folder's entries.
  ClearFolderLists(run);
}

void RemoveUpdateOptionFiles(RunContext& run) {
  RemoveUpdateOptionFilesUnder(run, run.folders.LocalAppDataFolder);
  LoggedOnUserState& user = run.loggedOnUser;
  if (!user.ActForLoggedOnUser) return;
  // An impersonation already running is used as it is, and it is ended after the pass all the
  // same.
  if (!user.Impersonating) (void)BeginUserImpersonation(run.port, user);
  // Only while impersonating does the shell name the user's own folder.
  if (user.Impersonating)
    RemoveUpdateOptionFilesUnder(run, KnownFolderPath(run.port.folders, port::kCsidlLocalAppData));
  if (user.Impersonating) (void)EndUserImpersonation(run.port, user);
}

}  // namespace qoz
