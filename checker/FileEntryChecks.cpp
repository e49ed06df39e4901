#include "checker/FileEntryChecks.h"

#include <algorithm>

#include "base/Text.h"
#include "base/WindowsPathText.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/InstallationTime.h"
#include "files/SharedFileCounts.h"
#include "steps/InstalledFiles.h"

namespace qoz::checker {
namespace {

// CheckPathText compares this with the raw text length, so a "\\?\" prefix counts toward it.
constexpr std::size_t kLongestPath = 32767;  // the longest path Windows takes

// The text comparisons the uninstaller makes: `path` begins with the text of `folder` but is
// not inside it ("C:\Apple" and "C:\App").
bool MerelyBeginsWith(const std::u16string& path, const std::u16string& folder) {
  // Both sides go through ComparablePath for the prefix test, while IsInsideFolder gets the texts
  // as given. An empty folder never matches, so an unset folder yields no reason text.
  return !folder.empty() && StartsWith(ComparablePath(path), ComparablePath(folder)) &&
         !IsInsideFolder(path, folder);
}

// Holds what every entry check shares: the run, the findings it adds to, the program folder and
// protected folders fixed at construction, and the guard. CheckFileEntries creates one instance
// and calls its public checks in turn.
class EntryChecks {
 public:
  EntryChecks(RunContext& run, Findings& findings)
      : run_(run),
        findings_(findings),
        programFolder_(run.question.ActualCurDir),
        protectedFolders_(ProtectedFolders(run)),
        guard_(run) {}

  // The guard's rule, over the machine's protected folders found once: the folder as written
  // or where Windows takes it.
  bool IsProtected(const std::u16string& folder) const {
    // The check runs on both spellings, so a path that matches the protected list only after
    // ResolvePath rewrites it still counts as protected.
    return IsProtectedAmong(protectedFolders_, folder) ||
           IsProtectedAmong(protectedFolders_, ResolvePath(run_, folder).path);
  }

  void CheckProgramFolder();
  void CheckEntry(const std::u16string& entry, const std::u16string& rawLine, std::size_t line);
  void CheckFolderRemovedWhole(const std::u16string& folder, std::size_t line,
                               std::u16string_view what);
  void CheckPlatformFolder(const std::u16string& path, std::size_t line);
  void CheckKeepLine(const std::u16string& kept, std::size_t line);

 private:
  bool InsideOwnFolders(const std::u16string& folder) { return guard_.IsInsideOwnFolders(folder); }
  std::u16string OwnFolderItMerelyBeginsWith(const std::u16string& folder) const;
  bool CheckPathText(const std::u16string& path, std::size_t line);
  void CheckResolvedSpelling(const std::u16string& path, std::size_t line);
  bool CheckThroughJunction(const std::u16string& path, std::size_t line);
  void CheckPattern(const std::u16string& pattern, bool recursive, std::size_t line);

  RunContext& run_;
  Findings& findings_;
  // This is a copy taken at construction, so a later change to run.question.ActualCurDir is not
  // seen by these checks.
  const std::u16string programFolder_;
  // ProtectedFolders runs once here, so IsProtected does not rebuild the list for each entry.
  const std::vector<std::u16string> protectedFolders_;
  DeletionGuard guard_;  // the uninstaller's own-folder test
};

// The platform's own folder ("...\QOZ Setup Installer Platform") holds the in-use processing
// folders: system files waiting for the restart and the helper that registers them after it,
// of this uninstall or of another. The checker sees a line that names the folder or something
// in it; whether a list waits there when the uninstall runs, it cannot know.
void EntryChecks::CheckPlatformFolder(const std::u16string& path, std::size_t line) {
  // The appended backslash lets the folder itself match as well as anything below it, since its
  // text then ends in the same "\" the needle does.
  auto inPlatformFolder = [](const std::u16string& each) {
    return Contains(ComparablePath(each) + u"\\", u"\\QOZ SETUP INSTALLER PLATFORM\\");
  };
  // Both the text and its resolved path are tested, so another spelling of the platform folder is
  // caught as well.
  if (!inPlatformFolder(path) && !inPlatformFolder(ResolvePath(run_, path).path)) return;
  findings_.Add(line, Severity::kError, "platform-pending-work",
                u"in the platform's own folder, whose in-use processing folders hold the "
                u"pending work of uninstalls (system files replaced at the next restart and the "
                u"helper that registers them): the uninstaller keeps a folder that still holds "
                u"its list, but the line asks to delete it");
}

void EntryChecks::CheckProgramFolder() {
  // Passes 0 because the program folder comes from the run, not from a line of the file.
  CheckPlatformFolder(programFolder_, 0);
  // The protected case comes first. The user-folder test runs only when the folder is not
  // protected and not blank, so a folder gets at most one of the two errors.
  if (IsProtected(programFolder_))
    findings_.Add(0, Severity::kError, "protected-program-folder",
                  u"the program folder " + programFolder_ +
                      u" is a protected folder: the deletion guard refuses every pattern, "
                      u"recursive and whole-folder deletion of the uninstall, and the program "
                      u"folder stays");
  else if (!Trim(programFolder_).empty() && IsInUsersOwnFolder(run_, programFolder_))
    findings_.Add(0, Severity::kError, "program-folder-in-user-folder",
                  u"the program folder " + programFolder_ +
                      u" lies in a folder of the user's own content and is no folder setup "
                      u"created: the deletion guard refuses every pattern and recursive "
                      u"deletion in it, and its remaining files are neither offered nor removed");
}

// A junction or link in the program's own folders on the way to the path: the text says the
// program folder, Windows goes elsewhere. True when found.
bool EntryChecks::CheckThroughJunction(const std::u16string& path, std::size_t line) {
  // Only paths inside the own folders are resolved. Any other path returns false with no finding.
  if (!InsideOwnFolders(path)) return false;
  const ResolvedPath resolved = ResolvePath(run_, path);
  if (!resolved.throughReparsePoint) return false;
  findings_.Add(line, Severity::kError, "through-junction",
                u"reaches through the junction or link " + resolved.reparsePoint +
                    u" in the program's own folders: the uninstaller refuses it, but the entry "
                    u"names what lies behind it, elsewhere on the machine");
  // The true result makes CheckFolderRemovedWhole stop. CheckEntry ignores the result and goes on
  // with its other checks.
  return true;
}

std::u16string EntryChecks::OwnFolderItMerelyBeginsWith(const std::u16string& folder) const {
  // The program folder is tried first, then the setup-created folders in their order. The first
  // one the folder merely begins with is returned, and an empty result means none.
  if (MerelyBeginsWith(folder, programFolder_)) return programFolder_;
  for (const std::u16string& own : run_.SetupCreatedFolders)
    if (MerelyBeginsWith(folder, own)) return own;
  return {};
}

// A path that is not plain: its finding (the uninstaller refuses it); false for a plain one.
bool AddNotPlain(Findings& findings, const std::u16string& path, std::size_t line,
                 std::u16string_view refused) {
  const std::u16string tail = std::u16string(refused);
  // Only drive and share paths count as plain. Every other kind adds exactly one error ending in
  // the caller's text and returns true, so the caller stops checking that path.
  switch (KindOfPathText(Trim(path))) {
    case PathTextKind::kDrivePath:
    case PathTextKind::kSharePath:
      return false;
    case PathTextKind::kGlobalRoot:
      findings.Add(line, Severity::kError, "global-root-path",
                   u"a path in the object namespace (\\\\?\\GLOBALROOT, \\??\\): it reaches a "
                   u"volume past every drive and folder name the checks compare" +
                       tail);
      break;
    case PathTextKind::kVolumePath:
      findings.Add(line, Severity::kError, "volume-path",
                   u"a volume by its name (\\\\?\\Volume{...}): it reaches a drive past the drive "
                   u"letter the checks compare" +
                       tail);
      break;
    case PathTextKind::kDevicePath:
      findings.Add(line, Severity::kError, "device-path",
                   u"a device path (\\\\.\\ or \\\\?\\ without a drive): it names a device or a "
                   u"whole volume, not a file or folder" +
                       tail);
      break;
    case PathTextKind::kStream:
      findings.Add(line, Severity::kError, "alternate-data-stream",
                   u"a \":\" after the drive: an alternate data stream or a \"::$\" name, which "
                   u"the checks take for a file of another name" +
                       tail);
      break;
    case PathTextKind::kRelative:
      findings.Add(line, Severity::kError, "relative-path",
                   u"not a full path (a drive path or a share path): it would be taken from the "
                   u"uninstaller's working folder" +
                       tail);
      break;
  }
  return true;
}

// Findings about the path's text; false when the text is too misleading for the other checks.
bool EntryChecks::CheckPathText(const std::u16string& path, std::size_t line) {
  // A path that is not plain returns false at once, so every later check of it is skipped.
  if (AddNotPlain(findings_, path, line, u": the uninstaller refuses it")) return false;
  const std::vector<std::u16string> names = PathNames(path);
  // Once respelt is set, the final CheckResolvedSpelling is skipped, so the same rewriting is not
  // reported twice.
  bool respelt = false;  // a finding names the path Windows takes the text to
  if (std::any_of(names.begin(), names.end(), [](const std::u16string& name) {
        // "." and ".." are excluded because they end in a dot by nature. "App." or "App " trips
        // the warning; ".." does not.
        return !name.empty() && name != u"." && name != u".." &&
               (name.back() == u'.' || name.back() == u' ');
      })) {
    respelt = true;
    findings_.Add(line, Severity::kWarning, "trailing-dots-or-blanks",
                  u"a name ends in a dot or a blank, which Windows drops: the path leads to " +
                      ResolvePath(run_, path).path + u", not to the folder its text names");
  }
  if (std::any_of(names.begin(), names.end(),
                  [](const std::u16string& name) { return Contains(name, u"~"); })) {
    // The path is resolved only when some name holds a tilde. The finding needs the resolved path
    // to differ from the text both ignoring case and in comparable form, so a tilde in a real long
    // name that resolves to itself gives nothing.
    const std::u16string resolved = ResolvePath(run_, path).path;
    if (!EqualsIgnoringCase(resolved, ComparablePath(path)) &&
        ComparablePath(resolved) != ComparablePath(path)) {
      respelt = true;
      findings_.Add(line, Severity::kWarning, "short-name",
                    u"an 8.3 short name: the path is " + resolved +
                        u", by which the uninstaller compares, counts and keeps it");
    }
  }
  // Either prefix gets the long-form warning, and only a path without one can get the
  // 260-character note, so a path gets at most one of the two.
  if (StartsWith(path, u"\\\\?\\") || StartsWith(path, u"\\\\.\\"))
    findings_.Add(
        line, Severity::kWarning, "long-path-form",
        u"the \"\\\\?\\\" form: Windows takes the path literally, and the installer writes "
        u"plain full paths");
  else if (path.size() >= 260)
    findings_.Add(
        line, Severity::kNote, "longer-than-max-path",
        u"260 characters or more: the uninstaller reaches it through the \"\\\\?\\\" form, "
        u"in which \".\" and \"..\" are names, not steps");
  if (IsNetworkPath(path) && AdministrativeShareDrive(path)) {
    // This is marked as respelt so that the resolved-spelling warning is not added on top of this
    // error.
    respelt = true;
    findings_.Add(line, Severity::kError, "administrative-share",
                  u"an administrative share (\\\\server\\C$): it may be this computer's own drive, "
                  u"reached around the checks on its folders");
  }
  // Returns false after the earlier findings. No junction, platform-folder or pattern check then
  // runs on a path with dot segments.
  if (HasDotSegments(path)) {
    findings_.Add(line, Severity::kError, "dot-segments",
                  u"\".\" or \"..\" in the path: the uninstaller and its deletion guard compare "
                  u"paths by their text, so the entry can reach outside the folders it seems to "
                  u"name");
    return false;
  }
  // This is only a warning; checking of the path goes on.
  if (path.size() > kLongestPath)
    findings_.Add(line, Severity::kWarning, "path-too-long",
                  u"longer than the 32767 characters of the longest Windows path: nothing is "
                  u"deleted");
  if (IsNetworkPath(path))
    findings_.Add(line, Severity::kWarning, "network-path",
                  u"a network path: the uninstall deletes on a share of another computer");
  if (!respelt) CheckResolvedSpelling(path, line);
  return true;
}

// Text that Windows takes to another spelling of the path: the uninstaller compares, counts and
// keeps by the path Windows resolves, not by the text.
void EntryChecks::CheckResolvedSpelling(const std::u16string& path, std::size_t line) {
  // A literal path returns at once with no finding.
  if (IsLiteralPath(path)) return;
  const std::u16string resolved = ResolvePath(run_, path).path;
  // The text goes through WithoutLongPathPrefix and is compared ignoring case, so only a
  // difference beyond letter case is reported.
  if (EqualsIgnoringCase(resolved, WithoutLongPathPrefix(path))) return;
  findings_.Add(line, Severity::kWarning, "resolved-spelling",
                u"Windows takes this text to " + resolved +
                    u": the uninstaller counts a shared DLL, applies the keep list and judges "
                    u"the folders by that path, not by the text");
}

void EntryChecks::CheckPattern(const std::u16string& pattern, bool recursive, std::size_t line) {
  // The folder is the text before the last backslash ahead of the first "*.". For
  // "C:\App\bin\*.dll", star is 11, the backslash is at 10 and the folder is "C:\App\bin". For
  // "*.dll" no backslash is found, so the folder stays empty.
  const std::size_t star = UpperCase(pattern).find(u"*.");
  const std::size_t separator = pattern.rfind(u'\\', star);
  const std::u16string folder =
      separator == std::u16string::npos ? u"" : pattern.substr(0, separator);
  const std::u16string kind = recursive ? u"a recursive entry" : u"a pattern";
  if (!folder.empty() && IsProtected(folder)) {
    // A bare drive such as "C:" is shown as "C:\", so the message names the drive root.
    const std::u16string shown = folder.size() == 2 && folder[1] == u':' ? folder + u"\\" : folder;
    findings_.Add(line, Severity::kError, "pattern-in-protected-folder",
                  kind + u" in the protected folder " + shown +
                      u": the deletion guard refuses it, but the entry asks to delete files of "
                      u"Windows or of a user");
    return;
  }
  // With a protected program folder, every pattern gets this error and stops here, even one whose
  // own folder is not protected.
  if (IsProtected(programFolder_)) {
    findings_.Add(line, Severity::kError, "pattern-in-protected-program-folder",
                  kind +
                      u" while the program folder is a protected folder: the deletion guard "
                      u"refuses it, and the entry asks to delete files of Windows or of a user");
    return;
  }
  // An empty folder skips this test and goes on to the own-folder test below.
  if (!folder.empty() && IsInUsersOwnFolder(run_, folder)) {
    findings_.Add(line, Severity::kError, "pattern-in-user-folder",
                  kind + u" in " + folder +
                      u", a folder of the user's own content that setup did not create: the "
                      u"deletion guard refuses it, but the entry asks to delete the user's files");
    return;
  }
  // A pattern inside the own folders ends here with no finding.
  if (InsideOwnFolders(folder)) return;
  std::u16string why;
  // Explains a near miss: for "C:\Apple" against the program folder "C:\App", the message names
  // "C:\App" to show why the shared prefix does not count.
  if (const std::u16string own = OwnFolderItMerelyBeginsWith(folder); !own.empty())
    why = u" (" + folder + u" begins like " + own + u" but is not inside it)";
  if (recursive)
    findings_.Add(line, Severity::kWarning, "recursive-outside-own-folders",
                  kind + u" outside the program folder and the folders setup created" + why +
                      u": the uninstaller passes it over");
  else
    findings_.Add(line, Severity::kWarning, "pattern-outside-own-folders",
                  kind + u" outside the program folder and the folders setup created" + why +
                      u": the uninstaller passes it over, since it would delete every matching "
                      u"file of " +
                      (folder.empty() ? u"the working folder" : folder) + u", whoever made it");
}

void EntryChecks::CheckEntry(const std::u16string& entry, const std::u16string& rawLine,
                             std::size_t line) {
  // The marker line of the setup-created folders is skipped before any check.
  if (EqualsIgnoringCase(Trim(entry), kSetupCreatedFoldersMarker)) return;
  // The trimmed, upper-cased raw line is tested, so a KEEP line that is indented or in small
  // letters, which ended up among the file entries, is reported and not checked as a path.
  if (StartsWith(UpperCase(Trim(rawLine)), u"KEEP:")) {
    findings_.Add(line, Severity::kWarning, "keep-not-recognised",
                  u"taken as a file entry and deleted: a \"KEEP:\" line must begin in its first "
                  u"column, in capitals");
    return;
  }

  std::u16string path = entry;
  const std::u16string upper = UpperCase(entry);
  // A pattern needs "*.", and "<RECURSIVE>" counts only in a pattern. The path is cut there, so
  // "C:\App\*.log<RECURSIVE>" leaves "C:\App\*.log".
  const bool wildcard = Contains(upper, u"*.");
  const std::size_t recursiveAt = upper.find(u"<RECURSIVE>");
  const bool recursive = wildcard && recursiveAt != std::u16string::npos;
  if (recursive) path.resize(recursiveAt);
  // The tags are read from the cut text, and the tag order is checked on that same text before
  // tags.path replaces it.
  const EntryTags tags = ReadEntryTags(path);
  // The tags are cut off in a fixed order, each with everything after it.
  const std::u16string upperPath = UpperCase(path);
  // std::min picks whichever registration tag comes first. When neither is found, both finds give
  // npos and the bitness test is skipped.
  const std::size_t registration =
      std::min(upperPath.find(u"<YESREG>"), upperPath.find(u"<NOREG>"));
  if (registration != std::u16string::npos &&
      (upperPath.find(u"<32BIT>", registration) != std::u16string::npos ||
       upperPath.find(u"<64BIT>", registration) != std::u16string::npos))
    findings_.Add(line, Severity::kWarning, "tag-cut-away",
                  u"a bitness tag after \"<YESREG>\" or \"<NOREG>\" is cut away with it: write "
                  u"it first");
  path = tags.path;

  // Every later check uses the path without its tags.
  if (!CheckPathText(path, line)) return;
  CheckThroughJunction(path, line);
  CheckPlatformFolder(path, line);
  if (wildcard) {
    CheckPattern(path, recursive, line);
    return;
  }
  // Only named paths reach this point; patterns returned above.
  if (IsInUsersOwnFolder(run_, path) && WrittenAfterInstallation(run_, path))
    findings_.Add(line, Severity::kWarning, "named-file-newer-in-user-folder",
                  u"names a file in a folder of the user's own content that was written after "
                  u"the installation finished (after the definition file): the uninstaller keeps "
                  u"it as the user's");
  const auto& created = run_.SetupCreatedFolders;
  // This compares the entry exactly as written. A setup-created folder listed as an entry is
  // therefore not warned about here; its protection is checked at the end of CheckFileEntries.
  const bool setupCreated = std::find(created.begin(), created.end(), entry) != created.end();
  if (!setupCreated && IsProtected(path))
    findings_.Add(line, Severity::kWarning, "protected-folder-entry",
                  u"names a protected folder (or a drive or share root): the uninstaller never "
                  u"removes it, even when it is empty");
  else if (IsProtected(programFolder_) && FolderExistsStrict(run_, path))
    findings_.Add(line, Severity::kWarning, "folder-in-protected-program-folder",
                  u"names a folder in a program folder that is a folder of Windows or of a user: "
                  u"nothing there is known to be the program's, yet the folder goes when it is "
                  u"empty");
}

void EntryChecks::CheckFolderRemovedWhole(const std::u16string& folder, std::size_t line,
                                          std::u16string_view what) {
  // Unlike CheckEntry, a junction ends the checks of a whole folder.
  if (!CheckPathText(folder, line)) return;
  if (CheckThroughJunction(folder, line)) return;
  CheckPlatformFolder(folder, line);
  // A protected folder gets only the error below, not this warning too.
  if (!IsProtected(folder) && !InsideOwnFolders(folder))
    findings_.Add(line, Severity::kWarning, "folder-outside-own-folders",
                  std::u16string(what) +
                      u" outside the program folder and the folders setup created: it goes when "
                      u"it is empty, and is scheduled for the restart when it is not");
  if (IsProtected(folder))
    findings_.Add(line, Severity::kError, "protected-folder-removal",
                  std::u16string(what) +
                      u" that is a protected folder (or holds one): the "
                      u"deletion guard refuses it");
}

// A KEEP line keeps only what a plain path names; one in another spelling keeps the file the
// path leads to.
void EntryChecks::CheckKeepLine(const std::u16string& kept, std::size_t line) {
  // A KEEP path that is not plain gets its error and no spelling check.
  if (AddNotPlain(findings_, kept, line, u": the KEEP line keeps nothing")) return;
  CheckResolvedSpelling(kept, line);
}

// The line that makes the program folder go ("REMPROGFOLDER:" set), when the folder holds a
// file that another program counts on and that no entry names: the sweep of the folder's files
// would take it (the uninstall keeps it, and the folder with it).
void CheckSweepOverCountedFiles(RunContext& run, const DefinitionFileMap& map,
                                const LocatedDefinition& located, Findings& findings) {
  const std::u16string& programFolder = run.question.ActualCurDir;
  // Nothing is checked unless the program folder is to go and is not blank.
  if (!located.definition.RemoveProgramFolder || Trim(programFolder).empty()) return;
  std::size_t line = 0;
  // The scan runs from the end, so the last line starting with "REMPROGFOLDER:" is the one used. n
  // is a line number counted from 1. If no line matches, line stays 0.
  for (std::size_t n = map.lines.size(); n > 0 && line == 0; --n)
    if (UpperCase(Trim(map.lines[n - 1])).starts_with(u"REMPROGFOLDER:")) line = n;
  const SharedFileCounts counts(run);
  std::uint32_t seen = 0;
  for (const port::FindData& found : ReadFolder(run, programFolder + u"\\", seen)) {
    // Subfolders and reparse points are skipped. Only files directly in the program folder are
    // looked at, not those further down.
    if (found.attributes & (port::kFileAttributeDirectory | port::kFileAttributeReparsePoint))
      continue;
    const std::u16string file = programFolder + u"\\" + found.fileName;
    const auto& named = map.entries.FileEntries;
    // A file named by some entry, compared in ComparablePath form, is passed over. Only unnamed
    // files that SharedFileCounts counts get the warning.
    if (std::any_of(named.begin(), named.end(), [&](const std::u16string& entry) {
          return ComparablePath(entry) == ComparablePath(file);
        }))
      continue;
    if (counts.Counts(run, file))
      findings.Add(line, Severity::kWarning, "sweep-over-counted-file",
                   u"the program folder is to go, and it holds " + file +
                       u", which another program counts on (SharedDLLs): the uninstall keeps "
                       u"that file, and the program folder with it");
  }
}

}  // namespace

void CheckFileEntries(RunContext& run, const DefinitionFileMap& map,
                      const LocatedDefinition& located, Findings& findings) {
  EntryChecks checks(run, findings);
  checks.CheckProgramFolder();
  const auto& entries = map.entries.FileEntries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // fileEntryAt holds the line of each entry counted from 1, so lines[line - 1] is the entry's
    // raw text for the KEEP test.
    const std::size_t line = map.fileEntryAt[i];
    checks.CheckEntry(entries[i], map.lines[line - 1], line);
  }
  // The folders setup created are emptied and removed whole at the end of the uninstall.
  for (const std::u16string& folder : run.SetupCreatedFolders) {
    std::size_t line = 0;
    // Searches back from the last entry and takes the line of the last entry equal to the folder.
    // With no such entry, the error belongs to the file as a whole.
    for (std::size_t i = entries.size(); i-- > 0 && line == 0;)
      if (entries[i] == folder) line = map.fileEntryAt[i];
    if (checks.IsProtected(folder))
      findings.Add(line, Severity::kError, "protected-folder-removal",
                   u"a folder setup created that is a protected folder (or holds one): the "
                   u"deletion guard refuses to empty it");
  }
  const auto& kept = map.entries.KeepEntries;
  // The loop stops at the shorter list, so a keep entry with no recorded line is not checked.
  for (std::size_t i = 0; i < kept.size() && i < map.keepEntryAt.size(); ++i)
    checks.CheckKeepLine(kept[i], map.keepEntryAt[i]);
  CheckSweepOverCountedFiles(run, map, located, findings);
  const auto& folders = located.definition.ProgramFoldersToRemove;
  // programFolderAt is read with the same index as ProgramFoldersToRemove.
  for (std::size_t i = 0; i < folders.size(); ++i)
    checks.CheckFolderRemovedWhole(folders[i], located.programFolderAt[i],
                                   u"a program folder to remove");
}

}  // namespace qoz::checker
