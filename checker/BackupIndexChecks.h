// The checks of what the uninstall restores: the indexes of the program's two backup folders
// beside the definition ("\OverwriteFileBackups" and "\SystemFileBackups", numbered as the
// definition says), read as the restore reads them. An index is not part of the definition, so
// its findings belong to the file as a whole (line 0) and name the index and its line.
//
// What the checker can see: the indexes as they are when it runs, and the targets on the
// machine it runs on (a target written after the definition file was, which the uninstall
// keeps). What it cannot see: an index or a target that changes between the check and the
// uninstall, and indexes of another machine.
#pragma once

#include "checker/Finding.h"
#include "core/RunContext.h"

namespace qoz::checker {

// The run's program folder, definition numbers and installation time must be known.
void CheckBackupIndexes(RunContext& run, Findings& findings);

}  // namespace qoz::checker
