// The deletion guard: the one place where it is decided whether something may be deleted.
// Every deletion that takes a pattern or recurses asks it before it deletes anything (a pattern
// Kill, DeleteFolderTree, the remaining files of the program folder), and so does every entry of
// the definition's file section: a pattern or recursive entry, a file or a folder it names by
// itself. A deletion by pattern or recursion is refused when its root is, or holds, a folder of
// Windows or of a user (a drive root, the Windows and system folders, the Program Files roots,
// ProgramData, the profiles root, each profile and its known folders, the temporary folder),
// when its root lies in a folder of a user's own content (Documents, Desktop, ...) outside the
// folders setup created, when its root is or lies behind a junction or symbolic link, and every
// such deletion is refused while the program folder itself is one of those folders; an entry's
// pattern works only in the program's own folders. A sweep of remaining files never takes a
// file that another program still counts on. Paths are compared as Windows resolves them, whatever
// their text: "." and "..", trailing dots and blanks, 8.3 names, the "\\?\" forms and the
// administrative shares of a drive all lead to the folder they name. A file an entry names by
// itself goes unless the entry's text misleads. Every refusal is recorded once, by
// RecordRefusal: in run.files.RefusedDeletions and in the uninstall log.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/WindowsPathText.h"  // ComparablePath and IsInsideFolder, the guard's comparisons
#include "core/RunContext.h"
#include "files/SharedFileCounts.h"

namespace qoz {

// The tag after a pattern entry that makes it recursive; what follows it is ignored.
inline constexpr char16_t kRecursiveTag[] = u"<RECURSIVE>";

// Where a path leads, as far as the disk tells: the full path with "." and ".." applied,
// trailing dots and blanks taken off each name, each existing name by its long name, the
// "\\?\" and "\\.\" prefixes taken off, and "\\server\C$\..." (an administrative share, which
// may be this machine's) as "C:\...". Names with wildcards, and the names below the first one
// that does not exist, stay as written.
struct ResolvedPath {
  std::u16string path;
  bool throughReparsePoint = false;  // the path or a folder above it is a junction or link
  std::u16string reparsePoint;       // the first such folder, as written in `path`
};
ResolvedPath ResolvePath(RunContext& run, const std::u16string& path);

// A name "." or ".." in the path: its text says one place and Windows takes it to another.
bool HasDotSegments(const std::u16string& path);

// The path's text names a place plainly: a drive path "X:\..." or a share path
// "\\server\share...", once the long-path prefix is taken off. A path in the object namespace
// ("\\?\GLOBALROOT\..."), a volume by its name ("\\?\Volume{...}"), a device ("\\.\..."), a
// stream ("x.dll:s", "x::$DATA") and a relative path are not: Windows reaches them past the
// names every check compares, or the working folder decides where they lead. No entry, folder
// or pattern root that is not plain is deleted.
bool IsPlainPath(const std::u16string& path);

// Where the path leads, as ResolvePath finds it, when its text is not literal (8.3 names, "/",
// doubled backslashes, trailing dots and blanks, a prefix); the path itself otherwise. What
// decisions compare: counts, the keep list, the program's own folders.
std::u16string ResolvedPathText(RunContext& run, const std::u16string& path);

// The protected folders of this machine, from the run's system folders, the shell, the
// environment and the profiles on disk, with the standard names where those give none.
const std::vector<std::u16string>& ProtectedFolders(RunContext& run);

// The folder is a drive or share root, one of `protectedFolders` (as ProtectedFolders gives
// them), or holds one.
bool IsProtectedAmong(const std::vector<std::u16string>& protectedFolders,
                      const std::u16string& folder);

// The folder is a drive or share root, a protected folder, or holds one.
bool IsProtectedFolder(RunContext& run, const std::u16string& folder);

// The keep list (run.files.KeepEntries) protects the file `name` in `folder`: by their text, or
// by where the folder leads when its text is not literal. A KEEP line keeps its file whichever
// way either is spelt, once AddResolvedKeepSpellings has run.
bool IsKept(RunContext& run, const std::u16string& folder, const std::u16string& name);
// The same for a file named by its path.
bool IsKeptPath(RunContext& run, const std::u16string& path);
// A pattern keep entry covers the whole pattern deletion `pattern`, by text or where it leads.
bool KeepListCoversPattern(RunContext& run, const std::u16string& pattern);
// Adds to the keep list, for each KEEP line that is plain but not literal, the path it leads
// to now, so that a KEEP line written in 8.3 form keeps its file. Asked once, before the
// first deletion.
void AddResolvedKeepSpellings(RunContext& run);

// Records a refused deletion of `what` (a path, pattern or entry as the caller gave it): in
// run.files.RefusedDeletions and in the uninstall log, with `why` when the refusal is not the
// guard's usual one. Always false, the answer of a refusal.
bool RecordRefusal(RunContext& run, const std::u16string& what, const std::u16string& why = {});

// The path (as written or where it leads) lies in a folder of a user's own content in any
// profile (Desktop, Documents, Downloads, Pictures, Music, Videos, Saved Games, Contacts, Links,
// Favorites, Searches and the others Windows defines, or the shell's folders of them wherever
// they are) and in no folder that setup created.
bool IsInUsersOwnFolder(RunContext& run, const std::u16string& path);

// Whether a deletion by pattern or recursion under `root` (a folder) may go on: never in a
// protected folder, through a junction or link, or in a user's own folder (IsInUsersOwnFolder);
// a refusal is recorded with `what` (the pattern or folder as the caller gave it).
bool MayDeleteUnder(RunContext& run, const std::u16string& root, const std::u16string& what);

// Whether a folder that an entry names by itself may be removed when it is empty: never a
// protected folder (an empty Videos folder is the user's all the same), a junction or link,
// nor a folder named through "." or ".."; a refusal is recorded.
bool MayRemoveNamedFolder(RunContext& run, const std::u16string& folder);

// The guard's decisions over the entries of a definition's file section, each asked about one
// path or entry. It looks once at what does not change while the entries are worked through:
// where the program's own folders lead (the program folder, run.question.ActualCurDir, and the
// folders setup created, run.SetupCreatedFolders, as they are when first asked about) and
// whether a folder lies in a user's own folder. Whether a folder is a junction or link is never
// kept: messages run between the entries.
class DeletionGuard {
 public:
  explicit DeletionGuard(RunContext& run) : run_(run) {}

  // The folder lies in the program folder or in a folder setup created, by where it leads, not
  // by its text: C:\App\..\Apple is not inside C:\App.
  bool IsInsideOwnFolders(const std::u16string& folder);

  // Whether a pattern entry ("C:\App\Data\*.tmp", or a pattern followed by "<RECURSIVE>" and
  // whatever comes after it) may be carried out: never one whose path is not plain, nor a
  // pattern in the Windows or System
  // folder nor one over the whole Program Files folder, and only in the program's own folders;
  // a recursive one only where MayDeleteUnder allows it (a pattern's own folder is asked by the
  // pattern Kill). A refusal is recorded.
  bool MayDeleteByPattern(const std::u16string& entry);

  // Whether the file an entry names by itself (its tags cut off) may be deleted: it is the
  // installer's record and goes, unless the text misleads (a path that is not plain, or "." or
  // ".." in it) or the file is the user's by now: in a user's own folder (IsInUsersOwnFolder)
  // and written after the installation finished (files/InstallationTime.h). Its deletion looks at
  // the way itself, at the moment it deletes (UniRemoveFile). When the entry acts on the file by
  // its name before that (`actsOnItFirst`: unregistering it, lowering its shared count, unloading a
  // font), the program's own folders on the way to where its folder leads are looked at here as
  // well, each time (messages run between entries): a junction or link among them refuses the entry
  // (the text says the program folder; the file lives elsewhere). A refusal is recorded.
  bool MayDeleteNamedFile(const std::u16string& path, bool actsOnItFirst);

  // As the free function of that name.
  bool MayRemoveNamedFolder(const std::u16string& folder);

 private:
  const std::vector<std::u16string>& OwnFoldersResolved();
  const std::u16string& ResolvedFolder(const std::u16string& folder);
  bool InUsersOwnFolder(const std::u16string& folder);

  RunContext& run_;
  std::optional<std::vector<std::u16string>> ownFoldersResolved_;       // where they lead
  std::unordered_map<std::u16string, std::u16string> resolvedFolders_;  // by upper-cased text
  std::unordered_map<std::u16string, bool> userFolders_;  // IsInUsersOwnFolder, by folder text
};
// The platform's own pending work among what remains: a backup folder of the program folder
// that still holds its index (copies a restore left, for a later run to put back), and an
// in-use processing folder that still holds its list (system files that Windows replaces at
// the next restart and that the helper beside the list registers after it, this run's or an
// earlier run's). Their files are neither the program's leftovers nor the user's: they are
// never deleted as remaining or ignorable files, nor offered, and the folders that hold them
// are not scheduled for a restart that could not remove them.
//
// The folder that holds `path`, when `path` is the index of one of the program folder's
// backup folders or the list of an in-use processing folder (a folder under
// "...\QOZ Setup Installer Platform\InUseProcessing"), and it is a file; empty otherwise.
std::u16string KeptBookkeepingFolderOf(RunContext& run, const std::u16string& path);
// Whether `folder` is or holds one of `kept`.
bool HoldsKeptFolder(const std::vector<std::u16string>& kept, const std::u16string& folder);

// Whether a deletion that sweeps a folder (the files left in the program folder, the remaining
// files) may delete this file, which the definition may or may not name: never while another
// program counts on it (`counts`, read after this installation lowered its own counts); a
// refusal is recorded.
bool MaySweepFile(RunContext& run, const SharedFileCounts& counts, const std::u16string& file);

}  // namespace qoz
