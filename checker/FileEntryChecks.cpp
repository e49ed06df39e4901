#include "checker/FileEntryChecks.h"

#include <algorithm>

#include "base/Text.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/SharedFileCounts.h"
#include "steps/InstalledFiles.h"

namespace qoz::checker {
namespace {

constexpr std::size_t kLongestPath = 32767;  // the longest path Windows takes

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// "\\server\share\..." or "\\?\UNC\server\share\...".
bool IsNetworkPath(const std::u16string& path) {
  const std::u16string upper = UpperCase(path);
  if (StartsWith(upper, u"\\\\?\\UNC\\")) return true;
  return StartsWith(upper, u"\\\\") && !StartsWith(upper, u"\\\\?\\") &&
         !StartsWith(upper, u"\\\\.\\");
}

// A drive letter, colon and backslash, a network path, or either in the "\\?\" form.
bool IsFullPath(const std::u16string& path) {
  std::u16string_view rest = path;
  if (StartsWith(rest, u"\\\\?\\")) rest.remove_prefix(4);
  if (IsNetworkPath(path)) return true;
  return rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == u':' && rest[2] == u'\\';
}

// "\\server\X$\..." or its "\\?\UNC\" form: a whole drive shared for administrators.
bool IsAdministrativeShare(const std::u16string& path) {
  std::u16string rest = UpperCase(path);
  rest = StartsWith(rest, u"\\\\?\\UNC\\") ? rest.substr(8) : rest.substr(2);
  const std::size_t server = rest.find(u'\\');
  if (server == std::u16string::npos) return false;
  const std::size_t share = rest.find(u'\\', server + 1);
  const std::u16string name = rest.substr(
      server + 1, share == std::u16string::npos ? std::u16string::npos : share - server - 1);
  return name.size() == 2 && name[1] == u'$';
}

// The text comparisons the uninstaller makes: `path` begins with the text of `folder` but is
// not inside it ("C:\Apple" and "C:\App").
bool MerelyBeginsWith(const std::u16string& path, const std::u16string& folder) {
  return !folder.empty() && StartsWith(ComparablePath(path), ComparablePath(folder)) &&
         !IsInsideFolder(path, folder);
}

class EntryChecks {
 public:
  EntryChecks(RunContext& run, Findings& findings)
      : run_(run),
        findings_(findings),
        programFolder_(run.question.ActualCurDir),
        protectedFolders_(ProtectedFolders(run)) {}

  // The guard's rule, over the machine's protected folders found once: the folder as written
  // or where Windows takes it.
  bool IsProtected(const std::u16string& folder) const {
    return IsProtectedAmong(protectedFolders_, folder) ||
           IsProtectedAmong(protectedFolders_, ResolvePath(run_, folder).path);
  }

  void CheckProgramFolder();
  void CheckEntry(const std::u16string& entry, const std::u16string& rawLine, std::size_t line);
  void CheckFolderRemovedWhole(const std::u16string& folder, std::size_t line,
                               std::u16string_view what);

 private:
  bool InsideOwnFolders(const std::u16string& folder) const;
  std::u16string OwnFolderItMerelyBeginsWith(const std::u16string& folder) const;
  bool CheckPathText(const std::u16string& path, std::size_t line);
  bool CheckThroughJunction(const std::u16string& path, std::size_t line);
  void CheckPattern(const std::u16string& pattern, bool recursive, std::size_t line);

  RunContext& run_;
  Findings& findings_;
  const std::u16string programFolder_;
  const std::vector<std::u16string> protectedFolders_;
};

void EntryChecks::CheckProgramFolder() {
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

// As the uninstaller judges it, by where the folder leads.
bool EntryChecks::InsideOwnFolders(const std::u16string& folder) const {
  const std::u16string resolved = ResolvePath(run_, folder).path;
  auto inside = [&](const std::u16string& own) {
    return !Trim(own).empty() && IsInsideFolder(resolved, ResolvePath(run_, own).path);
  };
  const auto& created = run_.SetupCreatedFolders;
  return inside(programFolder_) || std::any_of(created.begin(), created.end(), inside);
}

// A junction or link in the program's own folders on the way to the path: the text says the
// program folder, Windows goes elsewhere. True when found.
bool EntryChecks::CheckThroughJunction(const std::u16string& path, std::size_t line) {
  if (!InsideOwnFolders(path)) return false;
  const ResolvedPath resolved = ResolvePath(run_, path);
  if (!resolved.throughReparsePoint) return false;
  findings_.Add(line, Severity::kError, "through-junction",
                u"reaches through the junction or link " + resolved.reparsePoint +
                    u" in the program's own folders: the uninstaller refuses it, but the entry "
                    u"names what lies behind it, elsewhere on the machine");
  return true;
}

std::u16string EntryChecks::OwnFolderItMerelyBeginsWith(const std::u16string& folder) const {
  if (MerelyBeginsWith(folder, programFolder_)) return programFolder_;
  for (const std::u16string& own : run_.SetupCreatedFolders)
    if (MerelyBeginsWith(folder, own)) return own;
  return {};
}

// Each name of the path as written.
std::vector<std::u16string> NamesOf(const std::u16string& path) {
  std::vector<std::u16string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string::npos) end = path.size();
    names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Findings about the path's text; false when the text is too misleading for the other checks.
bool EntryChecks::CheckPathText(const std::u16string& path, std::size_t line) {
  const std::vector<std::u16string> names = NamesOf(path);
  if (std::any_of(names.begin(), names.end(), [](const std::u16string& name) {
        return !name.empty() && name != u"." && name != u".." &&
               (name.back() == u'.' || name.back() == u' ');
      }))
    findings_.Add(line, Severity::kWarning, "trailing-dots-or-blanks",
                  u"a name ends in a dot or a blank, which Windows drops: the path leads to " +
                      ResolvePath(run_, path).path + u", not to the folder its text names");
  if (std::any_of(names.begin(), names.end(),
                  [](const std::u16string& name) { return Contains(name, u"~"); })) {
    const std::u16string resolved = ResolvePath(run_, path).path;
    if (!EqualsIgnoringCase(resolved, ComparablePath(path)) &&
        ComparablePath(resolved) != ComparablePath(path))
      findings_.Add(line, Severity::kWarning, "short-name",
                    u"an 8.3 short name: the path is " + resolved +
                        u", which the uninstaller's text comparisons do not see");
  }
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
  if (IsNetworkPath(path) && IsAdministrativeShare(path))
    findings_.Add(line, Severity::kError, "administrative-share",
                  u"an administrative share (\\\\server\\C$): it may be this computer's own drive, "
                  u"reached around the checks on its folders");
  if (HasDotSegments(path)) {
    findings_.Add(line, Severity::kError, "dot-segments",
                  u"\".\" or \"..\" in the path: the uninstaller and its deletion guard compare "
                  u"paths by their text, so the entry can reach outside the folders it seems to "
                  u"name");
    return false;
  }
  if (path.size() > kLongestPath)
    findings_.Add(line, Severity::kWarning, "path-too-long",
                  u"longer than the 32767 characters of the longest Windows path: nothing is "
                  u"deleted");
  if (IsNetworkPath(path))
    findings_.Add(line, Severity::kWarning, "network-path",
                  u"a network path: the uninstall deletes on a share of another computer");
  else if (!IsFullPath(path))
    findings_.Add(line, Severity::kWarning, "relative-path",
                  u"not a full path: it is taken from the uninstaller's working folder");
  return true;
}

void EntryChecks::CheckPattern(const std::u16string& pattern, bool recursive, std::size_t line) {
  const std::size_t star = UpperCase(pattern).find(u"*.");
  const std::size_t separator = pattern.rfind(u'\\', star);
  const std::u16string folder =
      separator == std::u16string::npos ? u"" : pattern.substr(0, separator);
  const std::u16string kind = recursive ? u"a recursive entry" : u"a pattern";
  if (!folder.empty() && IsProtected(folder)) {
    const std::u16string shown = folder.size() == 2 && folder[1] == u':' ? folder + u"\\" : folder;
    findings_.Add(line, Severity::kError, "pattern-in-protected-folder",
                  kind + u" in the protected folder " + shown +
                      u": the deletion guard refuses it, but the entry asks to delete files of "
                      u"Windows or of a user");
    return;
  }
  if (!folder.empty() && IsInUsersOwnFolder(run_, folder)) {
    findings_.Add(line, Severity::kError, "pattern-in-user-folder",
                  kind + u" in " + folder +
                      u", a folder of the user's own content that setup did not create: the "
                      u"deletion guard refuses it, but the entry asks to delete the user's files");
    return;
  }
  if (IsProtected(programFolder_)) {
    findings_.Add(line, Severity::kError, "pattern-in-protected-program-folder",
                  kind +
                      u" while the program folder is a protected folder: the deletion guard "
                      u"refuses it, and the entry asks to delete files of Windows or of a user");
    return;
  }
  if (InsideOwnFolders(folder)) return;
  std::u16string why;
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
  if (EqualsIgnoringCase(Trim(entry), kSetupCreatedFoldersMarker)) return;
  if (StartsWith(UpperCase(Trim(rawLine)), u"KEEP:")) {
    findings_.Add(line, Severity::kWarning, "keep-not-recognised",
                  u"taken as a file entry and deleted: a \"KEEP:\" line must begin in its first "
                  u"column, in capitals");
    return;
  }

  std::u16string path = entry;
  const std::u16string upper = UpperCase(entry);
  const bool wildcard = Contains(upper, u"*.");
  const std::size_t recursiveAt = upper.find(u"<RECURSIVE>");
  const bool recursive = wildcard && recursiveAt != std::u16string::npos;
  if (recursive) path.resize(recursiveAt);
  const EntryTags tags = ReadEntryTags(path);
  // The tags are cut off in a fixed order, each with everything after it.
  const std::u16string upperPath = UpperCase(path);
  const std::size_t registration =
      std::min(upperPath.find(u"<YESREG>"), upperPath.find(u"<NOREG>"));
  if (registration != std::u16string::npos &&
      (upperPath.find(u"<32BIT>", registration) != std::u16string::npos ||
       upperPath.find(u"<64BIT>", registration) != std::u16string::npos))
    findings_.Add(line, Severity::kWarning, "tag-cut-away",
                  u"a bitness tag after \"<YESREG>\" or \"<NOREG>\" is cut away with it: write "
                  u"it first");
  path = tags.path;

  if (!CheckPathText(path, line)) return;
  CheckThroughJunction(path, line);
  if (wildcard) {
    CheckPattern(path, recursive, line);
    return;
  }
  const auto& created = run_.SetupCreatedFolders;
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
  if (!CheckPathText(folder, line)) return;
  if (CheckThroughJunction(folder, line)) return;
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

// The line that makes the program folder go ("REMPROGFOLDER:" set), when the folder holds a
// file that another program counts on and that no entry names: the sweep of the folder's files
// would take it (the uninstall keeps it, and the folder with it).
void CheckSweepOverCountedFiles(RunContext& run, const DefinitionFileMap& map,
                                const LocatedDefinition& located, Findings& findings) {
  const std::u16string& programFolder = run.question.ActualCurDir;
  if (!located.definition.RemoveProgramFolder || Trim(programFolder).empty()) return;
  std::size_t line = 0;
  for (std::size_t n = map.lines.size(); n > 0 && line == 0; --n)
    if (UpperCase(Trim(map.lines[n - 1])).starts_with(u"REMPROGFOLDER:")) line = n;
  const SharedFileCounts counts(run);
  std::uint32_t seen = 0;
  for (const port::FindData& found : ReadFolder(run, programFolder + u"\\", seen)) {
    if (found.attributes & (port::kFileAttributeDirectory | port::kFileAttributeReparsePoint))
      continue;
    const std::u16string file = programFolder + u"\\" + found.fileName;
    const auto& named = map.entries.FileEntries;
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
    const std::size_t line = map.fileEntryAt[i];
    checks.CheckEntry(entries[i], map.lines[line - 1], line);
  }
  // The folders setup created are emptied and removed whole at the end of the uninstall.
  for (const std::u16string& folder : run.SetupCreatedFolders) {
    std::size_t line = 0;
    for (std::size_t i = entries.size(); i-- > 0 && line == 0;)
      if (entries[i] == folder) line = map.fileEntryAt[i];
    if (checks.IsProtected(folder))
      findings.Add(line, Severity::kError, "protected-folder-removal",
                   u"a folder setup created that is a protected folder (or holds one): the "
                   u"deletion guard refuses to empty it");
  }
  CheckSweepOverCountedFiles(run, map, located, findings);
  const auto& folders = located.definition.ProgramFoldersToRemove;
  for (std::size_t i = 0; i < folders.size(); ++i)
    checks.CheckFolderRemovedWhole(folders[i], located.programFolderAt[i],
                                   u"a program folder to remove");
}

}  // namespace qoz::checker
