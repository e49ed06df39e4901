// The index of a backup folder ("\ovindex.dat"): one line per backed-up file, the copy's name
// in the folder, "<TO>" (any case), and the full path the file belongs to. The texts are taken
// as they stand.
//
// The index may lie in a folder standard users can change, so a line is not trusted to name
// the installation's copy: a copy's name that leads out of the backup folder ("..\..\x", "C:\x")
// or names more than one file would make the restore take, and then delete, someone else's
// file. Such a line is passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/PlatformBookkeeping.h"

namespace qoz {

struct RunContext;

struct BackupIndexLine {
  std::u16string copyName;  // the copy's name inside the backup folder
  std::u16string target;    // where it belongs
};

// The parts of an index line; nothing for a line without "<TO>".
std::optional<BackupIndexLine> ReadBackupIndexLine(const std::u16string& line);

// The line's target, its tags ("<64BIT>") cut off, is a drive or share path
// (files/DeletionGuard.h, IsPlainPath).
bool HasPlainTarget(const BackupIndexLine& line);

// The copy's path in `folder`, when the line's copy name is a plain file name and its target a
// plain path (a drive or share path, files/DeletionGuard.h); otherwise nothing, and the journal
// notes that the line of `index` was passed over, and why.
std::optional<std::u16string> CopyPathOf(RunContext& run, const std::u16string& folder,
                                         const std::u16string& index, const BackupIndexLine& line);

// Notes in the journal that the target was written after the installation finished, so that
// its copy stays in the backup folder and the target as it is.
void NoteNewerTargetKept(RunContext& run, const std::u16string& target, const std::u16string& copy);

// The backup folder of a number from the definition: `base` alone for 0, else `base` + "\" and
// the number.
std::u16string NumberedBackupFolder(const std::u16string& base, std::int16_t number);

}  // namespace qoz
