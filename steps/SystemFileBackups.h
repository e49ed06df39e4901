// Shared system files the installation replaced by newer versions: the installer kept the old
// ones in the program folder's "\SystemFileBackups" (or its numbered subfolder, SFBFolder) with
// an index. Putting them back is risky, so the user decides (or, in an automatic run, "/NS"):
// the old files are restored and registered again, or the copies are thrown away.
#pragma once

#include "files/PlatformBookkeeping.h"

namespace qoz {

struct RunContext;

// The sequence's step: sets SFBFolder and lists its files; in an interactive run the normal
// cursor returns. With no file (and no "SYS" among the diagnostic flags, which shows the
// question all the same) the empty folder goes, and with it an empty "\SystemFileBackups" when
// the folder's number is 1. Otherwise an automatic run restores unless "/NS" was given, and an
// interactive run asks with the dialog SysBackupFiles; then RestoreSystemFileBackups or
// DiscardSystemFileBackups. Errors are passed over.
void HandleSystemFileBackups(RunContext& run);

// Puts every indexed copy back in place of the newer file, each under the file redirection its
// bitness needs ("<64BIT>" after the target: a 64-bit file): unregisters the newer file,
// replaces it without ever leaving the place empty (files/CopyIntoPlace.h) and registers the
// restored one (a 64-bit file through the System folder's regsvr32). A target in use is
// replaced at the next restart and registered after it (steps/InUseSystemFiles.h, RebootState
// 2). A line whose copy name is not one plain file name is passed over (steps/BackupIndex.h);
// a target written after the installation finished (files/InstallationTime.h) stays as it is,
// registered, and its copy stays. A copy that stays, for that or because it could not be put
// back, keeps the index and the folders, and nothing is scheduled for them. Otherwise the
// index and the folder go, or wait for the restart (RebootState at least 1), and so does
// "\SystemFileBackups" when the number is 1.
void RestoreSystemFileBackups(RunContext& run);

// Deletes the listed files of SFBFolder and whatever else it holds, then the folder; with the
// number 1 also what "\SystemFileBackups" holds and that folder. Errors are passed over.
void DiscardSystemFileBackups(RunContext& run);

}  // namespace qoz
