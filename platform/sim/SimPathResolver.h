// The one way a path that a process gives a call becomes a place on the simulated machine.
// Every call of the simulated port that takes a path resolves it here, against the process:
//
// - the "\\?\" forms ("\\?\C:\x", "\\?\UNC\server\share\x") are taken literally;
// - the Win32 forms are made full and normalised by SimFileSystem::ParsePath: forward slashes,
//   ".", "..", a path relative to the working folder, "\x" on the working folder's drive, and
//   "D:x" against the process's folder on drive D (its "=D:" environment variable, as the
//   runtime keeps it; the drive's root when unset);
// - network paths "\\server\share\x" lead to shares the test added (SimFileSystem::AddShare),
//   and the administrative shares of the machine itself, "\\localhost\C$\x" (also by the
//   machine's name or 127.0.0.1, plain or in the "\\?\UNC\" form), lead to drive C:;
// - while WOW64 file-system redirection is on, a 32-bit process on 64-bit Windows sees the
//   System folder's SysWOW64 (where the rules ask for it).
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"
#include "platform/sim/SimFileSystem.h"

namespace qoz::sim {

class SimProcess;

struct SimPathRules {
  std::size_t maxLength = 260;     // the Win32 form must be shorter (MAX_PATH)
  bool wildcards = false;          // "*" and "?" allowed in the last name (a search)
  std::uint32_t tooLongError = 3;  // ERROR_PATH_NOT_FOUND; folder creation reports 206
  bool redirected = true;          // applies the System-folder redirection of the process
};

Result<SimPath> ResolvePath(SimProcess& process, const std::u16string& path,
                            const SimPathRules& rules = {});

// A resolved path written in full: "C:\", "C:\A\b.txt", "\\SERVER\SHARE\x".
std::u16string FullPath(const SimPath& path);

}  // namespace qoz::sim
