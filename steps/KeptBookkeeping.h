// The platform's own pending work among what remains: a backup folder of the program folder
// that still holds its index (copies a restore left, for a later run to put back), and an
// in-use processing folder that still holds its list (system files that Windows replaces at
// the next restart and that the helper beside the list registers after it, this run's or an
// earlier run's). Their files are neither the program's leftovers nor the user's: they are
// never deleted as remaining or ignorable files, nor offered, and the folders that hold them
// are not scheduled for a restart that could not remove them.
#pragma once

#include <string>
#include <vector>

namespace qoz {

struct RunContext;

// The folder that holds `path`, when `path` is the index of one of the program folder's
// backup folders or the list of an in-use processing folder (a folder under
// "...\QOZ Setup Installer Platform\InUseProcessing"), and it is a file; empty otherwise.
std::u16string KeptBookkeepingFolderOf(RunContext& run, const std::u16string& path);

// Whether `folder` is or holds one of `kept`.
bool HoldsKeptFolder(const std::vector<std::u16string>& kept, const std::u16string& folder);

}  // namespace qoz
