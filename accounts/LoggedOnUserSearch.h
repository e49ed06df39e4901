// The search for the token of the user logged on at the console: a process of the console
// session, preferably the shell, whose account differs from the one running the uninstaller.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qoz {

struct RunContext;

// The results of FindLoggedOnUserToken.
inline constexpr int kNoLoggedOnUserToken = 0;
inline constexpr int kLoggedOnUserTokenKept = 1;
inline constexpr int kImpersonationRevertFailed = 2;

// At most this many console-session processes are tried.
inline constexpr std::size_t kMaxShellCandidates = 98;

// Looks through the listed processes of the console session, shells first, for a token of
// another account, and keeps it as LoggedOnUserToken. 1 when one was kept, 0 when none, 2 when
// RevertToSelf failed (the search stops at once then).
int FindLoggedOnUserToken(RunContext& run);

// Keeps a primary copy of the process's token when the process belongs to another account
// than the one running the uninstaller (their profile folders differ); then also finds
// whether that profile is writable and the user's temporary folder.
bool TakeShellUserToken(RunContext& run, std::uint32_t processId);

}  // namespace qoz
