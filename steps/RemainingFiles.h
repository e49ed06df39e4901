// What is left after the installed files went: files the installation did not put into the
// program folder, its VirtualStore copy and the folders setup created (settings, logs, the
// user's documents). Files that programs and Windows leave behind on their own (help indexes,
// thumbnail caches, folder settings, the platform's markers) go silently; the rest is shown in
// the remaining-files dialog, and goes only when the user says so twice. The program folder,
// the folders setup created and the definition's extra program folders go when they are
// empty, or at the next restart when something still holds them.
//
// Nothing here empties or removes a folder of Windows or of a user (files/DeletionGuard.h): a
// program folder that is one is left alone, and a setup-created folder that is one is neither
// listed nor removed. The platform's pending work among what remains (a backup folder that
// still holds its index, an in-use processing folder that still holds its list:
// files/DeletionGuard.h) is neither deleted, ignorable or not, nor offered, and no folder
// that holds it is scheduled for the restart.
#pragma once

#include <string>

namespace qoz {

struct RunContext;

// The sequence's step for a run that is not a patch removal: lists what remains, deletes the
// ignorable files, asks about the rest (an automatic run asks only with "/PR" and otherwise
// keeps everything; an interactive one keeps everything when the definition says so), deletes
// what the user chose, removes the emptied folders and schedules for the next restart what
// Windows refused because it is in use. Ends with ClearListsAndVirtualStoreCopy. Failures are
// passed over.
void RemoveRemainingFiles(RunContext& run);

// Removes the definition's extra program folders ("<REMOVEPROGRAMFOLDERS>") that are empty, in
// their order, after half a second for the programs that held them to let go; a folder that
// stays is removed at the next restart. A protected folder is left alone.
void RemoveProgramFolders(RunContext& run);

// The end of the step, and all of it in a patch removal: the folder lists are cleared, and the
// VirtualStore copy is removed when the installed-file step took a file out of it and it is
// empty now.
void ClearListsAndVirtualStoreCopy(RunContext& run);

}  // namespace qoz
