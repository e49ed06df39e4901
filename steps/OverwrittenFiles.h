// The files the installation overwrote: the installer kept the old ones in the program
// folder's "\OverwriteFileBackups" (or its numbered subfolder), with an index that says where
// each belongs; the uninstall always puts them back.
#pragma once

#include "files/PlatformBookkeeping.h"

namespace qoz {

struct RunContext;

// Puts every indexed copy back in its place, without the target ever being lost on the way
// (files/CopyIntoPlace.h), and installs a font again. A target in use is replaced at the next
// restart by its copy (RebootState at least 1); the backup folder and its index then go at the
// restart too, else at once. A line whose copy name is not one plain file name is passed over
// (steps/BackupIndex.h). A target written after the installation finished
// (files/InstallationTime.h) is the user's newer work: it is not replaced, and its copy stays.
// A copy that stays, for that or because it cannot be put back, keeps the index with it, so
// that nothing is lost and the restore can be tried again; nothing is scheduled for the
// restart for that folder, which could not go. Nothing happens without both the folder and its
// index. The index, the backup folder and "\OverwriteFileBackups" are listed among the paths
// of the next restart in any case, so that they are never offered as remaining files. Errors
// are passed over.
void RestoreOverwrittenFiles(RunContext& run);

}  // namespace qoz
