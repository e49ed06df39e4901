/*
 * Wraps one Restart Manager session in RestartManagerSession. Starting it fills the handle and
 * key, and registration and the list check need the session open. The check records
 * AffectedAppCount, and shutdown acts only when that is above zero. Ending the session clears
 * open, so any later call answers as if no session existed.
 */
#include "processes/RestartManagerSession.h"

#include <algorithm>

namespace qoz {
namespace {

// A list request with room for every affected application, repeated while the list outgrows
// the room: the first try and this many more.
constexpr int kListRetries = 3;

}  // namespace

bool RestartManagerStartSession(port::RestartManager& rm, RestartManagerSession& session) {
  const Result<port::RmSession> started = rm.RmStartSession(0);
  if (!started.ok()) return false;
  session.open = true;
  session.handle = started.value.handle;
  // Without a NUL, find gives npos and substr keeps the whole key; with one at index 5, only the
  // first five characters stay.
  const std::size_t nul = started.value.key.find(u'\0');
  session.key = started.value.key.substr(0, nul);
  return true;
}

bool RestartManagerRegisterFiles(port::RestartManager& rm, const RestartManagerSession& session,
                                 const std::vector<std::u16string>& names) {
  if (!session.open) return false;
  return rm.RmRegisterResources(session.handle, names).ok();
}

int RestartManagerCheckConflicting(port::RestartManager& rm, RestartManagerSession& session,
                                   const std::vector<std::uint32_t>& neverClosed) {
  if (!session.open) return kRestartManagerNothing;
  // A request with no room only asks for the count; kMoreData is the expected answer when
  // applications are involved.
  port::RmList list = rm.RmGetList(session.handle, 0);
  if (list.result != winerr::kSuccess && list.result != port::rmerr::kMoreData)
    return kRestartManagerNothing;
  if (list.needed == 0) return kRestartManagerNothing;
  // Stored in the session: RestartManagerShutdownConflicting acts only when a check left this
  // above zero.
  session.AffectedAppCount = list.needed;
  // Up to four fetches (attempts 0 through 3), each sized by the count the previous one reported.
  for (int attempt = 0; attempt <= kListRetries; ++attempt) {
    list = rm.RmGetList(session.handle, session.AffectedAppCount);
    if (list.result != port::rmerr::kMoreData || list.needed == 0) break;
    session.AffectedAppCount = list.needed;
  }
  // Also reached when the fourth fetch still reported kMoreData, or when kMoreData came with a
  // count of zero.
  if (list.result != winerr::kSuccess) return kRestartManagerNothing;
  if (list.rebootReasons != port::kRmRebootReasonNone) return kRestartManagerNeedsRestart;
  // A shutdown would take the uninstaller or the run waiting for it along with the rest.
  const bool takesUsAlong =
      std::any_of(list.processes.begin(), list.processes.end(), [&](const auto& entry) {
        return std::find(neverClosed.begin(), neverClosed.end(), entry.processId) !=
               neverClosed.end();
      });
  return takesUsAlong ? kRestartManagerNeedsRestart : kRestartManagerDone;
}

int RestartManagerShutdownConflicting(port::RestartManager& rm,
                                      const RestartManagerSession& session, bool force) {
  if (!session.open || session.AffectedAppCount == 0) return kRestartManagerNothing;
  const Status shut = rm.RmShutdown(session.handle, force ? port::kRmForceShutdown : 0);
  if (shut.ok()) return kRestartManagerDone;
  if (shut.error == port::rmerr::kFailNoActionReboot) return kRestartManagerNeedsRestart;
  return kRestartManagerNothing;
}

bool RestartManagerEndSession(port::RestartManager& rm, RestartManagerSession& session) {
  if (!session.open) return false;
  if (!rm.RmEndSession(session.handle).ok()) return false;
  session.open = false;
  return true;
}

}  // namespace qoz
