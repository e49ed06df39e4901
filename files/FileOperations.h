// File and folder operations of the program: attributes and existence tests, deleting by
// name or pattern (honouring the keep list), folders, copy and move. Paths are UTF-16 full
// paths; each operation hands them to the system in the long-path form its threshold asks
// for. Operations marked "raises" throw FileError (files/FileError.h); the others report
// failure only through their result and leave the Windows error in
// run.files.LastSystemError.
#pragma once

#include <cstdint>
#include <string>

#include "core/RunContext.h"
#include "files/FileError.h"

namespace qoz {

class SharedFileCounts;

// --- Attributes and existence ---

// The attribute bits (FILE_ATTRIBUTE_NORMAL alone is 0). Raises.
std::uint32_t GetAttr(RunContext& run, const std::u16string& path);
// SetFileAttributesW; 0 clears read-only, hidden and system. Never raises.
bool SetAttributes(RunContext& run, const std::u16string& path, std::uint32_t attributes);
// A file (wildcards act as wildcards) or a folder is there, or the system refused to say
// (access denied, sharing or lock violation). Leaves no search handle open.
bool FileExists(RunContext& run, const std::u16string& path);
// The path with "\" appended is a folder, or the system refused to say.
bool FolderExists(RunContext& run, const std::u16string& path);
// The path itself is a folder; any failure is false.
bool FolderExistsStrict(RunContext& run, const std::u16string& path);
// 0 nothing, 1 file, 2 folder.
int PathKind(RunContext& run, const std::u16string& path);
// The path itself (a trailing backslash aside) is a junction or symbolic link; any failure is
// false.
bool IsReparsePoint(RunContext& run, const std::u16string& path);
// The size in bytes, -1 when it cannot be read.
std::int64_t FileLength(RunContext& run, const std::u16string& path);

// The file's last write time (a file time, 100-nanosecond units since 1601); 0 when it cannot
// be read.
std::uint64_t LastWriteTime(RunContext& run, const std::u16string& path);
// Gives the file (not what a link leads to) that last write time. Never raises.
bool SetLastWriteTime(RunContext& run, const std::u16string& path, std::uint64_t lastWriteTime);

// --- Deleting ---

// Deletes one file, or the files of one folder whose long names match a last component
// "prefix*.ext"; false when the keep list protects it (a file entry or a pattern entry of its
// folder), and for a pattern the deletion guard refuses (files/DeletionGuard.h). Raises 53 for a
// folder, for a missing folder and for a pattern nothing matches, else the mapped error of the last
// failing deletion.
bool Kill(RunContext& run, const std::u16string& path);
// Kill of a pattern that sweeps a folder (the files left in the program folder): besides, a file
// the deletion guard keeps from every sweep (MaySweepFile) stays, matched but not failed.
bool KillSweeping(RunContext& run, const std::u16string& pattern, const SharedFileCounts& counts);
// Kill of one file, and when Windows refuses it as permission denied (a read-only file), once
// more after its attributes are cleared: a file that stays keeps its attributes, and nothing is
// set on a path that leads elsewhere by now. Raises as Kill.
bool KillClearingReadOnly(RunContext& run, const std::u16string& path);
// Deletes one file without the keep list, through a handle of its own: only when what the path
// leads to now is a file, no link, and lies where the path says (files/DeleteThroughHandle.cpp);
// otherwise it stays, the refusal is recorded and the error is ERROR_REPARSE_POINT_ENCOUNTERED.
// Every other failure gives the error DeleteFileW gives. Never raises.
bool UniRemoveFile(RunContext& run, const std::u16string& path);

// --- Folders ---

// Removes an empty folder as UniRemoveFile deletes a file; every other failure gives the error
// RemoveDirectoryW gives. Never raises.
bool UniRemoveEmptyFolder(RunContext& run, const std::u16string& path);
// CreateDirectoryW. Never raises.
bool UniCreateFolder(RunContext& run, const std::u16string& path);
// Raise on failure (RmDir: 53, 70 or other; MkDir: also 58 when it exists).
bool RmDir(RunContext& run, const std::u16string& path);
bool MkDir(RunContext& run, const std::u16string& path);
// RmDir, and when Windows refuses it as permission denied (a read-only folder), once more after
// the folder's attributes are cleared. Raises as RmDir.
bool RmDirClearingReadOnly(RunContext& run, const std::u16string& path);
// Creates the missing folders of a path (only the first missing one with
// `firstMissingOnly`), recording them in run.files.CreatedFolders. False when the path exists
// already, when nothing of it exists, when it has more than 75 levels, or on a failure.
bool CreateFolderPath(RunContext& run, const std::u16string& path, bool firstMissingOnly);

// --- Copy and move ---

// CopyFileW. Never raises.
bool UniCopyFile(RunContext& run, const std::u16string& source, const std::u16string& target,
                 bool failIfExists);
// CopyFileW, then a plain stream copy; true when the first copy worked, or when the second
// made a target that was not there before. The stream copy's failure raises.
bool BestFileCopy(RunContext& run, const std::u16string& source, const std::u16string& target);
// Puts a file in place of another in one rename (MoveFileExW, replacing, written through), so
// that the target is at every moment either the old file or the new one. A read-only target
// is not replaced. Never raises.
bool ReplaceFileInOneStep(RunContext& run, const std::u16string& source,
                          const std::u16string& target);
// Moves or renames a file or folder. Raises 53 (no source), 58 (target exists), 70 or other.
bool NameU(RunContext& run, const std::u16string& source, const std::u16string& target);
// MoveFileExW, then resets the moved item's permissions to what it inherits (moved back when
// that fails). Never raises; run.files.LastMoveStep names the failing step.
bool UniMoveFile(RunContext& run, const std::u16string& source, const std::u16string& target);

}  // namespace qoz
