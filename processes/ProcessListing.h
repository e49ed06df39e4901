// Taking the program-wide process list: the listing method by Windows version and bitness,
// process enumeration with module file names, and Toolhelp snapshots with file names or full
// image paths.
#pragma once

#include <cstdint>
#include <optional>

#include "core/RunContext.h"

namespace qoz {

// Empties the process list and the marked processes, then lists the running processes (NT
// platform only), switching SeDebugPrivilege on around the listing from Windows 2000 on. With
// `namesOnly` a quicker listing that may give only file names is allowed. Whether the list
// holds at least one process.
bool TakeProcessList(RunContext& run, bool namesOnly);

// EnumProcesses, then for each process the file name of its first module; a process that
// cannot be opened or read is not listed.
void ListProcessesByEnumeration(RunContext& run);

// A Toolhelp process snapshot: every entry by its file name, or (`fullPaths`) by its image path
// read through QueryFullProcessImageNameW from Vista on, or the module snapshot before.
void ListProcessesBySnapshot(RunContext& run, bool fullPaths);

// The process ID of a listed process, read back from its decimal text.
std::optional<std::uint32_t> ListedProcessId(const ProcessListEntry& entry);

}  // namespace qoz
