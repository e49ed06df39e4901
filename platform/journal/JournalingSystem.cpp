/*
 * Closes handles on behalf of the journal and its previews, records restart requests, and ends the
 * process. The handle tracking sets live in the JournalContext that the other wrappers share.
 */
#include "platform/journal/JournalingSystem.h"

#include <cstdlib>

namespace qoz::journal {

Status JournalingSystem::CloseHandle(Handle handle) {
  // The handle is taken out of every tracking set first, so a handle value reused later does not
  // carry over the old entries.
  c_.openForWriting.erase(handle);
  c_.openForDeletion.erase(handle);
  c_.startedPrograms.erase(handle);
  c_.openedProcesses.erase(handle);
  // Handles that a preview gave out from c_.handles are released there and never reach Windows.
  if (c_.handles.Release(handle)) return Status::Success();
  return inner_.CloseHandle(handle);
}

Status JournalingSystem::ExitWindowsEx(std::uint32_t flags, std::uint32_t reason) {
  if (!c_.journal.active()) return inner_.ExitWindowsEx(flags, reason);
  const Status status =
      c_.journal.previewing() ? Status::Success() : inner_.ExitWindowsEx(flags, reason);
  c_.journal.Record(Action::kRequestRestart, u"Windows", {}, status.error);
  return status;
}

void JournalingSystem::ExitProcess(std::uint32_t exitCode) {
  inner_.ExitProcess(exitCode);
  // If the inner call ever returned, abort keeps the [[noreturn]] promise.
  std::abort();  // ExitProcess does not come back
}

}  // namespace qoz::journal
