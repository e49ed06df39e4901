// Marking listed processes by the program file they run from, and terminating the marked ones
// that still run the same program.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// Marks every listed process whose image is `path` (ignoring case); on 64-bit Windows XP and
// Server 2003 also a process listed by file name only when that name is the path's file name
// and one of the platform's setup and updater names. Whether this call marked anything.
bool MarkProcessesUsing(RunContext& run, const std::u16string& path);

// Takes a fresh full process list (keeping the marks) and terminates each marked process that
// still runs the image it had when marked; SeDebugPrivilege is switched on around it unless
// `keepPrivilege`. A process that ended, or whose ID now belongs to another program, is passed
// over; the uninstaller's own process and the copying run it spares are never terminated. False
// when nothing was marked or a termination that was tried failed.
bool TerminateMarkedProcesses(RunContext& run, bool keepPrivilege = false);

}  // namespace qoz
