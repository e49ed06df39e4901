// Work left for the next restart: a file replaced or deleted by the system as it starts again,
// and the folders that could not be removed because something held them. Nothing here
// reports a failure: what the system refuses to schedule stays as it is.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// Has Windows NT move `source` to `target` at the next restart, replacing an existing target,
// or delete `source` there when `target` is empty (a folder only when it is empty by then).
// The source goes by its 8.3 form, the target by its long name (by its 8.3 form on Windows
// 2000); a path without an 8.3 form (a target that does not exist yet) goes as given, which
// Windows accepts as well. Both take the long-path form past MAX_PATH, as the file layer's
// other operations do. On 64-bit Windows, while the System-folder redirection is on, a source
// or target in the System folder is rewritten to the SysWOW64 folder, since the system carries
// the record out unredirected. Never raises, and ignores every
// failure; does nothing outside Windows NT.
void ReplaceAtRestart(RunContext& run, const std::u16string& source, const std::u16string& target);

// Schedules the deletion of every folder of run.LockedFolderList that is still there, raising
// run.RebootState to at least 1 for it, then empties the list.
void ScheduleLockedFolders(RunContext& run);

// Schedules the deletion of `path` at the next restart and raises run.RebootState to at least
// 1, unless run.LockedFolderList holds it (compared without case): a held folder waits for
// ScheduleLockedFolders.
void ScheduleUnlessLocked(RunContext& run, const std::u16string& path);

}  // namespace qoz
