// The deletion guard: the one check every deletion that takes a pattern or recurses asks
// before it deletes anything (a pattern Kill, DeleteFolderTree, the remaining files of the
// program folder). A deletion is refused when its root is, or holds, a folder of Windows or
// of a user (a drive root, the Windows and system folders, the Program Files roots,
// ProgramData, the profiles root, each profile and its known folders, the temporary folder),
// when its root lies in a folder of a user's own content (Documents, Desktop, ...) outside the
// folders setup created, when its root is or lies behind a junction or symbolic link, and every
// such deletion is refused while the program folder itself is one of those folders. A sweep of
// remaining files never takes a file that another program still counts on. Paths are compared as
// Windows resolves them, whatever their text: "." and "..", trailing dots and blanks, 8.3
// names, the "\\?\" forms and the administrative shares of a drive all lead to the folder
// they name. Deleting one file by its name is never asked about. A refusal is recorded in
// run.files.RefusedDeletions.
#pragma once

#include <string>
#include <vector>

#include "core/RunContext.h"
#include "files/SharedFileCounts.h"

namespace qoz {

// The path as the guard compares paths: without "\\?\" ("\\?\UNC\" becomes "\\"), with "\"
// for "/", without trailing backslashes (a drive root is "C:"), upper-cased.
std::u16string ComparablePath(const std::u16string& path);

// `path` is `folder` itself or lies below it: the folder's text followed by a backslash.
// C:\App holds C:\App\x.dll, never C:\Apple\x.dll.
bool IsInsideFolder(const std::u16string& path, const std::u16string& folder);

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

// The protected folders of this machine, from the run's system folders, the shell, the
// environment and the profiles on disk, with the standard names where those give none.
const std::vector<std::u16string>& ProtectedFolders(RunContext& run);

// The folder is a drive or share root, one of `protectedFolders` (as ProtectedFolders gives
// them), or holds one.
bool IsProtectedAmong(const std::vector<std::u16string>& protectedFolders,
                      const std::u16string& folder);

// The folder is a drive or share root, a protected folder, or holds one.
bool IsProtectedFolder(RunContext& run, const std::u16string& folder);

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

// Whether a deletion that sweeps a folder (the files left in the program folder, the remaining
// files) may delete this file, which the definition may or may not name: never while another
// program counts on it (`counts`, read after this installation lowered its own counts); a
// refusal is recorded.
bool MaySweepFile(RunContext& run, const SharedFileCounts& counts, const std::u16string& file);

}  // namespace qoz
