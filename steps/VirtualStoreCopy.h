// The copy of the program folder that Windows made in the user's VirtualStore (file
// virtualisation of programs that wrote into Program Files without administrator rights). It
// is treated like the program folder by the remaining-files step.
#pragma once

#include <string>

namespace qoz {

struct RunContext;

// Sets ProgramFolderName and VirtualStoreRoot so that VirtualStoreRoot + "\" +
// ProgramFolderName is the program folder's VirtualStore copy, or both empty when there is
// none (no copy on disk, a program folder outside the Program Files folders, the definition's
// "NOVIRTUALSTOREPROCESS", Windows before Vista, no local application data folder). The copy
// mirrors the program folder's whole path below the drive, so that another program's copy of
// the same last name is never taken for it.
void FindVirtualStoreCopy(RunContext& run);

}  // namespace qoz
