// Putting a copy in the place of a file so that the place is never without one of them: the
// copy is written beside the target under a waiting name and then takes the target's place in
// one rename. A copy that fails half-way (a full disk, a refused write) leaves the target as
// it was and can be tried again.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// The name a copy waits under beside `target` before it takes the target's place.
std::u16string WaitingNameBeside(const std::u16string& target);

// Copies `source` (BestFileCopy) to the waiting name beside `target`, then puts it in the
// target's place (ReplaceFileInOneStep; a missing target is simply created). The source stays.
// On a failure the waiting copy is removed again and the error is raised: the copy's own, or
// the rename's Windows error with a sharing violation counted as permission denied (70), as a
// target that is running, loaded or open is in use either way.
void CopyIntoPlace(RunContext& run, const std::u16string& source, const std::u16string& target);

// Puts `replacement` in the place of the existing `target` in one rename, with the target's own
// security: its owner (where the account may give it) and its access list. A file moves with the
// list it was made with, inherited from the folder it was made in; when that differs from the
// target's, the replacement first gets every entry of the target's list as its own and
// protected (the same access, from the first moment in place), and once in place the target's
// own entries alone, inheriting again from the folder as the target did. False, with
// run.files.LastSystemError, when the target's security cannot be read or given, or the rename
// fails: the target is then as it was.
bool PutInPlaceKeepingSecurity(RunContext& run, const std::u16string& replacement,
                               const std::u16string& target);

}  // namespace qoz
