// The deletion guard: the one check every deletion that takes a pattern or recurses asks
// before it deletes anything (a pattern Kill, DeleteFolderTree, the remaining files of the
// program folder). A deletion is refused when its root is, or holds, a folder of Windows or
// of a user (a drive root, the Windows and system folders, the Program Files roots,
// ProgramData, the profiles root, each profile and its known folders, the temporary folder),
// when its root is a junction or symbolic link, and every such deletion is refused while the
// program folder itself is one of those folders. Deleting one file by its name is never
// asked about. A refusal is recorded in run.files.RefusedDeletions.
#pragma once

#include <string>
#include <vector>

#include "core/RunContext.h"

namespace qoz {

// The path as the guard compares paths: without "\\?\" ("\\?\UNC\" becomes "\\"), with "\"
// for "/", without trailing backslashes (a drive root is "C:"), upper-cased.
std::u16string ComparablePath(const std::u16string& path);

// `path` is `folder` itself or lies below it: the folder's text followed by a backslash.
// C:\App holds C:\App\x.dll, never C:\Apple\x.dll.
bool IsInsideFolder(const std::u16string& path, const std::u16string& folder);

// The protected folders of this machine, from the run's system folders, the shell, the
// environment and the profiles on disk, with the standard names where those give none.
std::vector<std::u16string> ProtectedFolders(RunContext& run);

// The folder is a drive or share root, one of `protectedFolders` (as ProtectedFolders gives
// them), or holds one.
bool IsProtectedAmong(const std::vector<std::u16string>& protectedFolders,
                      const std::u16string& folder);

// The folder is a drive or share root, a protected folder, or holds one.
bool IsProtectedFolder(RunContext& run, const std::u16string& folder);

// Whether a deletion by pattern or recursion under `root` (a folder) may go on; a refusal is
// recorded with `what` (the pattern or folder as the caller gave it).
bool MayDeleteUnder(RunContext& run, const std::u16string& root, const std::u16string& what);

}  // namespace qoz
