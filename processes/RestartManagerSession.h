// One Restart Manager session of the conflicting-process step: started, given the installed
// files in batches, asked which applications and services use them, asked to shut those down,
// and ended. Each call answers in the step's own terms; no failure goes further.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RestartManager.h"

namespace qoz {

// The most file names one registration hands over.
inline constexpr std::size_t kRestartManagerBatchSize = 1000;

// The answers of RestartManagerCheckConflicting and RestartManagerShutdownConflicting.
inline constexpr int kRestartManagerNothing = 0;       // nothing to do, or a call failed
inline constexpr int kRestartManagerDone = 1;          // applications found / shut down
inline constexpr int kRestartManagerNeedsRestart = 2;  // some can go only with a restart

struct RestartManagerSession {
  bool open = false;  // a session was started and not yet ended
  std::uint32_t handle = 0;
  std::u16string key;                  // the session key, up to its first NUL
  std::uint32_t AffectedAppCount = 0;  // what the last list request reported
};

// RmStartSession with no flags; on success the session is open with its handle and key.
bool RestartManagerStartSession(port::RestartManager& rm, RestartManagerSession& session);

// RmRegisterResources with the files (no processes, no services); false without a session.
bool RestartManagerRegisterFiles(port::RestartManager& rm, const RestartManagerSession& session,
                                 const std::vector<std::u16string>& names);

// Which applications use the registered files: kRestartManagerNothing without a session, when
// none does or when the list cannot be had; kRestartManagerNeedsRestart when one of them
// cannot be shut down without a restart, or is one of `neverClosed` (the uninstaller and the
// run that waits for it); else kRestartManagerDone. A list that grows between the count and
// the fetch, as programs start, is fetched again with the new count, a few times at most.
int RestartManagerCheckConflicting(port::RestartManager& rm, RestartManagerSession& session,
                                   const std::vector<std::uint32_t>& neverClosed);

// RmShutdown, forced when `force`: kRestartManagerDone when it shut everything down,
// kRestartManagerNeedsRestart when it refused for want of a restart, else (also without a
// session or without affected applications) kRestartManagerNothing.
int RestartManagerShutdownConflicting(port::RestartManager& rm,
                                      const RestartManagerSession& session, bool force);

// RmEndSession; false without a session. On success the session is closed.
bool RestartManagerEndSession(port::RestartManager& rm, RestartManagerSession& session);

}  // namespace qoz
